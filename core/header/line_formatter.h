#pragma once

#include <cstddef>

#include "core/header/body_layout.h"

namespace quendrel {

// Formats `lines` full lines of `layout` from `bytes` into `out`; returns the
// end of the text. Writes up to kFormatterSlack bytes past that end, which the
// caller's buffer must allow.
using FullLineFormatter = char* (*)(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines,
                                    char* out);

inline constexpr std::size_t kFormatterSlack = 16;

// The fastest formatter of `layout` that this processor runs.
FullLineFormatter ChooseFullLineFormatter(const BodyLayout& layout);

// The portable one, a table lookup per entry.
char* FormatFullLinesWithTable(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines, char* out);

// Writes one entry of `layout` for `byte` at `out`; returns the end of the
// entry. Writes up to 8 bytes from `out`.
char* FormatEntry(const BodyLayout& layout, unsigned char byte, char* out);

}  // namespace quendrel
