#pragma once

#include "framework.h"
#include "progress_display.h"

// The "Processing data:" label and the progress bar, shown only while an
// export runs. No message loop runs meanwhile, so every change is repainted
// at once.
class ProgressPanel final : public quendrel::ProgressDisplay {
public:
    ProgressPanel(CStatic& label, CProgressCtrl& bar) : label_(label), bar_(bar) {}

    void Show(std::uint32_t bytesToExport) override;
    void Step() override;
    void Hide() override;

private:
    CStatic& label_;
    CProgressCtrl& bar_;
};
