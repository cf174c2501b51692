#pragma once

// Builders for small WAV files written byte by byte, so each test shows the
// exact layout it feeds in.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/wave/wave_header.h"

namespace quendrel::test {

inline std::string Le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Le32(std::uint32_t value) {
    return Le16(static_cast<std::uint16_t>(value & 0xFFFF)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

// A "fmt " chunk body of 16 bytes: PCM, mono, 8000 Hz, 16-bit.
inline std::string PcmFormatBody() {
    return Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(16);
}

inline std::string Chunk(std::string_view id, std::string_view body) {
    std::string chunk = std::string(id) + Le32(static_cast<std::uint32_t>(body.size())) + std::string(body);
    if (body.size() % 2) chunk += '\0';
    return chunk;
}

// "RIFF" <size> "WAVE" followed by the given chunks.
inline std::string Riff(std::string_view chunks) {
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + std::string(chunks);
}

// The canonical 44-byte layout: fmt of 16 bytes, then data.
inline std::string CanonicalWav(std::string_view samples) {
    return Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("data", samples));
}

// Bytes 0, 1, 2, ... count-1 (mod 256).
inline std::string Counting(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

inline std::vector<unsigned char> Vec(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

// The header decoded from the first 44 of `bytes`.
inline WaveHeader HeaderOf(const std::string& bytes) {
    std::array<unsigned char, kWaveHeaderSize> raw{};
    std::memcpy(raw.data(), bytes.data(), std::min(raw.size(), bytes.size()));
    return DecodeWaveHeader(raw);
}

}  // namespace quendrel::test
