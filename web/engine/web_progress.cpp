/*
 * Counts export steps into a fraction for the page: Show restarts the count, Step advances it,
 * Hide reports 1.
 */
#include "web/engine/web_progress.h"

#include <emscripten.h>

#include <algorithm>

// engine_api.js sets the receiver while runCli runs.
EM_JS(void, quendrel_report_progress, (double fraction), {
    if (Module.quendrelProgress) Module.quendrelProgress(fraction);
});

namespace quendrel::web {

void WebProgress::Show(std::uint32_t bytesToExport) {
    stepsTotal_ = bytesToExport / kBytesPerProgressStep;
    stepsDone_ = 0;
    // Matches no hundredth, so the 0 below gets through.
    lastHundredth_ = -1;
    Report(0);
}

void WebProgress::Step() {
    ++stepsDone_;
    // The total rounds down: 0 for exports under one step, and otherwise steps may pass it.
    if (stepsTotal_ != 0) Report(std::min(1.0, static_cast<double>(stepsDone_) / static_cast<double>(stepsTotal_)));
}

void WebProgress::Hide() { Report(1); }

void WebProgress::Report(double fraction) {
    // Truncates: 0.126 then 0.129 both give 12, so the second is dropped.
    const int hundredth = static_cast<int>(fraction * 100);
    if (hundredth == lastHundredth_) return;
    lastHundredth_ = hundredth;
    quendrel_report_progress(fraction);
}

}  // namespace quendrel::web
