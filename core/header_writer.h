#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "byte_sink.h"
#include "byte_source.h"
#include "header_text.h"
#include "progress_display.h"

namespace quendrel {

// Writes a whole header into `sink`: the head, then for each sound its array
// head, the text of up to `length` bytes read from its source (positioned at
// the array's first byte), and its array tail; then the tail. `progress` is
// shown once the head is written, for the bytes of every array, and hidden on
// every way out. Returns the bytes written for each sound: fewer than its
// length only where its source ended early.
std::vector<std::uint64_t> WriteHeader(const HeaderText& text, std::span<const Sound> sounds,
                                       std::span<ByteSource* const> sources, ByteSink& sink,
                                       ProgressDisplay& progress);

}  // namespace quendrel
