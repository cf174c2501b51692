#pragma once

#include <cstdint>

#include "core/header/progress_display.h"

namespace quendrel::web {

// The CLI's progress, handed to the page as a fraction 0..1 (through the
// engine's JavaScript, which calls runCli's onProgress): at most once for
// each hundredth, so that a long export does not flood the page with
// messages.
class WebProgress final : public ProgressDisplay {
public:
    void Show(std::uint32_t bytesToExport) override;
    void Step() override;
    void Hide() override;

private:
    void Report(double fraction);

    std::uint64_t stepsTotal_ = 0;
    std::uint64_t stepsDone_ = 0;
    int lastHundredth_ = -1;
};

}  // namespace quendrel::web
