#pragma once

#include <cstdint>

#include "core/files/byte_source.h"
#include "core/files/output.h"
#include "core/header/body_layout.h"
#include "core/header/progress_display.h"

namespace quendrel {

// One progress step per 5000 bytes, counted across every array of a header.
class ProgressSteps {
public:
    explicit ProgressSteps(ProgressDisplay& display) : display_(display) {}
    void Add(std::uint64_t bytes) {
        sinceStep_ += bytes;
        for (; sinceStep_ >= kBytesPerProgressStep; sinceStep_ -= kBytesPerProgressStep) display_.Step();
    }

private:
    ProgressDisplay& display_;
    std::uint64_t sinceStep_ = 0;
};

// Streams up to `count` bytes from `source` into `output` as the text of
// `layout`. Stops early when the source ends: no byte is repeated, and the
// text is still whole (its last line framed as the layout says). Returns how
// many bytes were written. Memory stays bounded whatever the count.
std::uint64_t WriteBody(const BodyLayout& layout, ByteSource& source, std::uint64_t count, Output& output,
                        ProgressSteps& steps);

}  // namespace quendrel
