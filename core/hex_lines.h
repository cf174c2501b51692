#pragma once

#include <cstddef>

namespace quendrel {

// Formats `lines` full lines of 20 entries ("0x%02x, " each, then CR LF) from
// `bytes` into `out`, 122 characters a line; returns the end of the text.
// Writes up to 8 bytes past that end, which the caller's buffer must allow.
using FullLineFormatter = char* (*)(const unsigned char* bytes, std::size_t lines, char* out);

// The fastest formatter this processor runs.
FullLineFormatter ChooseFullLineFormatter();

// The portable one, a table lookup per entry.
char* FormatFullLinesWithTable(const unsigned char* bytes, std::size_t lines, char* out);

}  // namespace quendrel
