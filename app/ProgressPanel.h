#pragma once

#include <chrono>

#include "core/header/progress_display.h"
#include "framework/framework.h"

// The "Processing data:" label and the progress bar, shown only while an
// export runs. No message loop runs meanwhile, so every change is repainted
// at once, except that the bar, stepped once per 5000 bytes, paints at most
// every 40 ms: each step's repaint would otherwise cost more than the export.
class ProgressPanel final : public quendrel::ProgressDisplay {
public:
    ProgressPanel(CStatic& label, CProgressCtrl& bar) : label_(label), bar_(bar) {}
    ~ProgressPanel() override;

    void Show(std::uint32_t bytesToExport) override;
    void Step() override;
    void Hide() override;

private:
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
    void StopThrottling();

    CStatic& label_;
    CProgressCtrl& bar_;
    bool throttling_ = false;
    std::chrono::steady_clock::time_point lastPaint_{};
};
