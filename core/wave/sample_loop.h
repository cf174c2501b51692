#pragma once

#include <cstdint>
#include <optional>

#include "core/files/byte_source.h"

namespace quendrel {

// A loop of a sound in frames: the first frame it plays, and the frame after
// its last (so a firmware's "while (frame < end)" needs no + 1).
struct SampleLoop {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    bool operator==(const SampleLoop&) const = default;
};

// The first loop of the first "smpl" chunk: its dwStart, and its dwEnd + 1,
// since the chunk counts the last frame in. Nothing when the source has no
// such chunk or it claims no loop, when the chunk is shorter than the 36
// bytes of its header and the 24-byte loop records it claims, or when the
// source ends before the first record does. Reads nothing past the chunk.
std::optional<SampleLoop> ReadSampleLoop(ByteSource& source);

// `loop` when it lies within a sound of `frames` frames (first < end <=
// frames); nothing when it does not. A loop that does not fit comes from a
// malformed chunk, and one guessed into the sound would play frames nobody
// chose: without the constants a firmware that needs them fails to build.
std::optional<SampleLoop> LoopWithin(SampleLoop loop, std::uint64_t frames);

// A loop of a sound resampled from `fromRate` to `toRate` that now has
// `frames` frames: each bound scaled to the nearest frame, a half rounded up,
// then held within the sound (first < end <= frames). A loop the scaling
// shrinks to nothing keeps one frame: the one it starts at, or at the
// sound's end the last. Nothing for a sound of no frames or a rate of 0.
std::optional<SampleLoop> ScaleLoop(SampleLoop loop, std::uint32_t fromRate, std::uint32_t toRate,
                                    std::uint64_t frames);

}  // namespace quendrel
