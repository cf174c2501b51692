#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "core/header/progress_display.h"

namespace quendrel::cli {

// A one-line progress bar on a terminal, redrawn at most a few times a second
// and erased when the export ends.
class TerminalProgress final : public ProgressDisplay {
public:
    explicit TerminalProgress(std::FILE* terminal) : terminal_(terminal) {}

    void Show(std::uint32_t bytesToExport) override;
    void Step() override;
    void Hide() override;

private:
    void Draw();

    std::FILE* terminal_;
    std::uint64_t stepsTotal_ = 0;
    std::uint64_t stepsDone_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point shownAt_{};
    std::chrono::steady_clock::time_point drawnAt_{};
};

// For pipes and logs: shows nothing.
class SilentProgress final : public ProgressDisplay {
public:
    void Show(std::uint32_t) override {}
    void Step() override {}
    void Hide() override {}
};

}  // namespace quendrel::cli
