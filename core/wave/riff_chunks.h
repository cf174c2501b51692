#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/files/byte_source.h"

namespace quendrel {

struct ChunkHeader {
    std::array<char, 4> id;
    std::uint64_t bodyOffset;  // where the chunk's body starts
    std::uint32_t size;        // the chunk's own size field

    bool Is(const char (&name)[5]) const { return id == std::array<char, 4>{name[0], name[1], name[2], name[3]}; }
};

// Walks the chunks of a RIFF/WAVE source from offset 12: each a 4-byte id, a
// 4-byte little-endian size, and a body padded to an even length.
class RiffChunkWalker {
public:
    // Reads the 12-byte RIFF header; IsRiffWave tells whether it was one.
    explicit RiffChunkWalker(ByteSource& source);

    bool IsRiffWave() const { return riffWave_; }

    // The next chunk whose 8-byte header lies within the source; nothing when
    // the source ends first (or was no RIFF/WAVE source).
    std::optional<ChunkHeader> Next();

private:
    ByteSource& source_;
    bool riffWave_ = false;
    std::uint64_t position_ = 12;
};

}  // namespace quendrel
