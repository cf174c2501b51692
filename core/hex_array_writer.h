#pragma once

#include <cstdint>

#include "byte_sink.h"
#include "byte_source.h"
#include "progress_display.h"

namespace quendrel {

// Streams up to `count` bytes from `source` into `sink` as array entries
// "0x%02x, ", 20 to a line with CR LF after each full line, then "};". Stops
// early when the source ends: no byte is repeated. Steps `progress` once per
// 5000 bytes. Returns how many bytes were written as entries. Memory stays
// bounded whatever the count.
std::uint64_t WriteArrayEntries(ByteSource& source, std::uint32_t count, ByteSink& sink, ProgressDisplay& progress);

// The length of the text WriteArrayEntries writes for `count` bytes.
std::uint64_t ArrayTextLength(std::uint32_t count);

}  // namespace quendrel
