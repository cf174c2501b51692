#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/files/byte_source.h"
#include "core/wave/data_locator.h"

namespace quendrel {

// What the "fmt " chunk says about the samples.
struct WaveFormat {
    std::uint16_t formatTag = 0;  // 0xFFFE for WAVE_FORMAT_EXTENSIBLE
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // What the samples are: the format tag (1 PCM, 3 IEEE float, 6 A-law,
    // 7 u-law, 0x11 IMA ADPCM, ...), for WAVE_FORMAT_EXTENSIBLE the tag that
    // its sub-format GUID carries.
    std::uint16_t encoding = 0;
    // For IMA and MS ADPCM, the frames a block holds as the extra field
    // after cbSize gives them; 0 when the chunk has no such field.
    std::uint16_t samplesPerBlock = 0;

    bool operator==(const WaveFormat&) const = default;
};

inline constexpr std::uint16_t kFormatExtensible = 0xFFFE;
inline constexpr std::uint16_t kFormatMsAdpcm = 0x0002;
inline constexpr std::uint16_t kFormatImaAdpcm = 0x0011;
// QOA ("Quite OK Audio") has no WAVE format tag: ours is 0x514F, "QO", a
// value no registered tag has.
inline constexpr std::uint16_t kFormatQoa = 0x514F;

// Decodes the body of a "fmt " chunk; nothing when it is shorter than the 16
// bytes every format has.
std::optional<WaveFormat> DecodeWaveFormat(std::span<const unsigned char> body);

// The encoding's name for people: "PCM", "IEEE float", "u-law", ...
std::string EncodingName(std::uint16_t encoding);

// A RIFF/WAVE file's format and where its samples are.
struct WaveChunks {
    WaveFormat format;
    SampleData data;
    std::optional<std::uint32_t> factFrames;  // a "fact" chunk's count before the data chunk
};

// How a player counts the frames of `dataBytes` bytes of samples.
struct FrameCount {
    std::uint32_t perBlock = 1;  // frames one block decodes to: 1 for PCM, float and G.711
    std::uint64_t frames = 0;    // the sound's true frames
};
// For IMA and MS ADPCM the frames of a block come from the "fmt " chunk (or
// from its block align where it has no such field), the sound's frames from
// the "fact" chunk, or else from the blocks, a partial last block counted by
// its bytes; never more than the blocks hold. For every other encoding a
// frame is a block.
FrameCount CountFrames(const WaveFormat& format, std::uint64_t dataBytes, std::optional<std::uint32_t> factFrames);

// Walks the chunks to the first "data" chunk and takes the "fmt " and "fact"
// chunks before it. When the source is no such file, `problem` says why in words and
// `chunks` is empty.
struct WaveChunksRead {
    std::optional<WaveChunks> chunks;
    std::string problem;
};
WaveChunksRead ReadWaveChunks(ByteSource& source);

}  // namespace quendrel
