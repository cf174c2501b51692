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

    bool operator==(const WaveFormat&) const = default;
};

inline constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Decodes the body of a "fmt " chunk; nothing when it is shorter than the 16
// bytes every format has.
std::optional<WaveFormat> DecodeWaveFormat(std::span<const unsigned char> body);

// The encoding's name for people: "PCM", "IEEE float", "u-law", ...
std::string EncodingName(std::uint16_t encoding);

// A RIFF/WAVE file's format and where its samples are.
struct WaveChunks {
    WaveFormat format;
    SampleData data;
};

// Walks the chunks to the first "data" chunk and takes the "fmt " chunk
// before it. When the source is no such file, `problem` says why in words and
// `chunks` is empty.
struct WaveChunksRead {
    std::optional<WaveChunks> chunks;
    std::string problem;
};
WaveChunksRead ReadWaveChunks(ByteSource& source);

}  // namespace quendrel
