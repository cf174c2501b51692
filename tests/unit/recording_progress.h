#pragma once

#include <string>

#include "core/header/progress_display.h"

namespace quendrel::test {

// Records what the export asked of the progress display, e.g. "show 23,step,hide".
class RecordingProgress final : public ProgressDisplay {
public:
    void Show(std::uint32_t bytesToExport) override { Add("show " + std::to_string(bytesToExport)); }
    void Step() override { ++steps_; }
    void Hide() override { Add("hide"); }

    const std::string& events() const { return events_; }
    int steps() const { return steps_; }

private:
    void Add(const std::string& event) { events_ += events_.empty() ? event : "," + event; }
    std::string events_;
    int steps_ = 0;
};

}  // namespace quendrel::test
