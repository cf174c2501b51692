#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quendrel {

// The first 44 bytes of a wave file, read as the canonical header. Nothing is
// validated: files with other chunks before "data" simply hold whatever bytes
// lie at offsets 36 to 43 in dataID and dataSize.
struct WaveHeader {
    std::array<unsigned char, 4> riffID;
    std::int32_t fileSize;
    std::array<unsigned char, 4> Format;
    std::array<unsigned char, 4> fmt;
    std::int32_t fmtChunkSize;
    std::uint16_t AudioFormat;
    std::uint16_t NumChannels;
    std::int32_t SampleRate;
    std::int32_t ByteRate;
    std::uint16_t BlockAlign;
    std::uint16_t BitsPerSample;
    std::array<unsigned char, 4> dataID;
    std::int32_t dataSize;
};

inline constexpr std::size_t kWaveHeaderSize = 44;
static_assert(sizeof(WaveHeader) == kWaveHeaderSize, "WaveHeader must keep the 44-byte file layout");

// Decodes the 13 fields from file bytes in file order (little-endian).
WaveHeader DecodeWaveHeader(std::span<const unsigned char, kWaveHeaderSize> bytes);

// True when bytes 8 to 11 are "WAVE", compared case-sensitively.
bool IsWave(const WaveHeader& header);

std::uint16_t ReadLittleEndian16(const unsigned char* bytes);
std::uint32_t ReadLittleEndian32(const unsigned char* bytes);

}  // namespace quendrel
