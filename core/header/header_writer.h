#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/files/byte_source.h"
#include "core/files/output.h"
#include "core/header/header_text.h"
#include "core/header/progress_display.h"

namespace quendrel {

// Gives the source of sound `index`'s array bytes, positioned at its first
// byte. It is asked once per sound, in order, and the source it gives need
// only stay valid until it is asked again: a header of many sounds holds one
// input open at a time.
using SoundSourceOpener = std::function<ByteSource&(std::size_t index)>;

// Writes a whole header into `output`, which must be open: the space for its
// exact length is reserved, then the head, for each sound its array head, the
// text of up to `length` bytes from its source and its array tail, then the
// tail. `progress` is shown once the head is written, for the bytes of every
// array, and hidden on every way out. Returns the bytes written for each
// sound: fewer than its length only where its source ended early. Committing
// the output is the caller's decision.
std::vector<std::uint64_t> WriteHeader(const HeaderText& text, std::span<const Sound> sounds,
                                       const SoundSourceOpener& openSource, Output& output,
                                       ProgressDisplay& progress);

}  // namespace quendrel
