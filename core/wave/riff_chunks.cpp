/*
 * Steps through a RIFF/WAVE source one chunk header at a time, keeping its own position and
 * leaving the bodies to the caller.
 */
#include "core/wave/riff_chunks.h"

#include <cstring>

#include "core/wave/wave_header.h"

namespace quendrel {

RiffChunkWalker::RiffChunkWalker(ByteSource& source) : source_(source) {
    std::array<unsigned char, 12> riff{};
    source_.Seek(0);
    riffWave_ = source_.Read(riff) == riff.size() && std::memcmp(riff.data(), "RIFF", 4) == 0 &&
                std::memcmp(riff.data() + 8, "WAVE", 4) == 0;
}

std::optional<ChunkHeader> RiffChunkWalker::Next() {
    if (!riffWave_) return std::nullopt;
    std::array<unsigned char, 8> bytes{};
    // Callers may read a body between calls, which moves the source, so each call seeks afresh.
    source_.Seek(position_);
    if (source_.Read(bytes) != bytes.size()) return std::nullopt;
    ChunkHeader chunk{};
    std::memcpy(chunk.id.data(), bytes.data(), 4);
    chunk.size = ReadLittleEndian32(&bytes[4]);
    chunk.bodyOffset = position_ + bytes.size();
    // A body at 20 with size 5 puts the next header at 26. The sum is 64-bit, so a huge size
    // cannot wrap it backwards.
    position_ = chunk.bodyOffset + chunk.size + (chunk.size & 1u);  // bodies are padded to an even length
    return chunk;
}

}  // namespace quendrel
