#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quendrel::cli {

// A canonical PCM WAV file: a 44-byte header (RIFF, a 16-byte "fmt " chunk,
// a "data" chunk) and the samples, little-endian and interleaved; 8-bit
// samples unsigned, as WAV has them, and a pad byte after an odd count.
// Nothing when the samples are too many for a WAV's 32-bit sizes.
std::optional<std::string> PcmWavFile(std::uint32_t rate, std::uint16_t channels, std::uint16_t bitsPerSample,
                                      std::span<const unsigned char> samples);

}  // namespace quendrel::cli
