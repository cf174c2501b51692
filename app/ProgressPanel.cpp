#include "ProgressPanel.h"

void ProgressPanel::Show(std::uint32_t /*bytesToExport*/) {
    label_.ShowWindow(SW_SHOW);
    bar_.ShowWindow(SW_SHOW);
    label_.UpdateWindow();
    bar_.UpdateWindow();
}

void ProgressPanel::Step() { bar_.StepIt(); }

void ProgressPanel::Hide() {
    bar_.ShowWindow(SW_HIDE);
    label_.ShowWindow(SW_HIDE);
    label_.UpdateWindow();
    bar_.UpdateWindow();
}
