/*
 * Draws a progress bar on one terminal line by counting steps and writing over the old text. Show
 * resets the counts and the clock, Step draws when enough time has passed, and Hide blanks the
 * line if anything was drawn.
 */
#include "cli/terminal_progress.h"

#include <string>

namespace quendrel::cli {
namespace {

using namespace std::chrono_literals;
constexpr int kBarWidth = 40;
// Short exports finish before a bar would help; redraws are rationed so the
// terminal never slows the export.
constexpr auto kFirstDrawAfter = 300ms;
constexpr auto kRedrawEvery = 100ms;

}  // namespace

void TerminalProgress::Show(std::uint32_t bytesToExport) {
    stepsTotal_ = bytesToExport / kBytesPerProgressStep;
    stepsDone_ = 0;
    drawn_ = false;
    shownAt_ = std::chrono::steady_clock::now();
}

void TerminalProgress::Step() {
    ++stepsDone_;
    const auto now = std::chrono::steady_clock::now();
    if (now - shownAt_ < kFirstDrawAfter || (drawn_ && now - drawnAt_ < kRedrawEvery)) return;
    drawnAt_ = now;
    Draw();
}

void TerminalProgress::Draw() {
    // An export smaller than one step has a total of 0, by which the lines below would divide.
    if (stepsTotal_ == 0) return;
    // More steps than the total would make the number of spaces negative. With 30 of 120 steps, 10
    // marks and 25% are shown.
    const std::uint64_t done = std::min(stepsDone_, stepsTotal_);
    const int filled = static_cast<int>(done * kBarWidth / stepsTotal_);
    const int percent = static_cast<int>(done * 100 / stepsTotal_);
    std::string bar = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " +
                      std::to_string(percent) + "%";
    std::fputs(bar.c_str(), terminal_);
    std::fflush(terminal_);
    drawn_ = true;
}

void TerminalProgress::Hide() {
    if (!drawn_) return;
    // The widest bar takes 47 columns, with 100% at its end; 48 spaces cover it.
    std::fputs(("\r" + std::string(kBarWidth + 8, ' ') + "\r").c_str(), terminal_);
    std::fflush(terminal_);
    drawn_ = false;
}

}  // namespace quendrel::cli
