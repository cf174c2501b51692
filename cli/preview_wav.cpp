/*
 * Builds a whole WAV file in memory: the size check comes first, then the header is appended field
 * by field through two little-endian writers, then the samples are copied unchanged.
 */
#include "cli/preview_wav.h"

namespace quendrel::cli {
namespace {

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::optional<std::string> PcmWavFile(std::uint32_t rate, std::uint16_t channels, std::uint16_t bitsPerSample,
                                      std::span<const unsigned char> samples) {
    // Chunks are padded to an even length: 5 sample bytes take 6, so the RIFF size is 42 while the
    // data chunk's own size stays 5.
    const std::uint64_t padded = samples.size() + (samples.size() & 1);
    // The 36 is the 44-byte header without "RIFF" and its size field, which that size does not
    // count.
    if (36 + padded > UINT32_MAX) return std::nullopt;
    const std::uint32_t blockAlign = channels * (bitsPerSample / 8u);
    std::string wav;
    wav.reserve(44 + padded);
    wav += "RIFF";
    Put32(wav, static_cast<std::uint32_t>(36 + padded));
    wav += "WAVEfmt ";
    Put32(wav, 16);
    Put16(wav, 1);  // PCM
    Put16(wav, channels);
    Put32(wav, rate);
    Put32(wav, rate * blockAlign);
    Put16(wav, blockAlign);
    Put16(wav, bitsPerSample);
    wav += "data";
    Put32(wav, static_cast<std::uint32_t>(samples.size()));
    wav.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    if (samples.size() & 1) wav += '\0';
    return wav;
}

}  // namespace quendrel::cli
