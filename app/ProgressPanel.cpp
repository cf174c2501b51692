#include "app/ProgressPanel.h"

namespace {
constexpr auto kPaintInterval = std::chrono::milliseconds(40);
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

ProgressPanel::~ProgressPanel() { StopThrottling(); }

void ProgressPanel::Show(std::uint32_t /*bytesToExport*/) {
    label_.ShowWindow(SW_SHOW);
    bar_.ShowWindow(SW_SHOW);
    label_.UpdateWindow();
    bar_.UpdateWindow();
    lastPaint_ = std::chrono::steady_clock::now();
    throttling_ = ::SetWindowSubclass(bar_.m_hWnd, &ProgressPanel::BarProc, kSubclassId,
                                      reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

void ProgressPanel::Step() { bar_.StepIt(); }

void ProgressPanel::Hide() {
    StopThrottling();
    bar_.ShowWindow(SW_HIDE);
    label_.ShowWindow(SW_HIDE);
    label_.UpdateWindow();
    bar_.UpdateWindow();
}

void ProgressPanel::StopThrottling() {
    if (!throttling_) return;
    ::RemoveWindowSubclass(bar_.m_hWnd, &ProgressPanel::BarProc, kSubclassId);
    throttling_ = false;
}

// A repaint that comes too soon after the last is dropped; the bar's area
// stays invalid, so the next repaint that is let through shows the latest
// position.
LRESULT CALLBACK ProgressPanel::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                        DWORD_PTR self) {
    if (message == WM_PAINT) {
        auto* panel = reinterpret_cast<ProgressPanel*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (now - panel->lastPaint_ < kPaintInterval) return 0;
        panel->lastPaint_ = now;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}
