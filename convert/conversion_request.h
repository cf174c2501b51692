#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quendrel {

// The sample formats a conversion writes, little-endian as in WAV files: u8
// unsigned (as 8-bit WAV data is), the others signed or IEEE float, u-law and
// A-law as G.711; and two codecs of 16-bit samples: IMA ADPCM in WAVE blocks
// (format 0x11) and a QOA stream.
enum class SampleFormat { U8, S16, S24, S32, F32, ULaw, ALaw, ImaAdpcm, Qoa };

inline bool IsCodec(SampleFormat format) { return format == SampleFormat::ImaAdpcm || format == SampleFormat::Qoa; }

inline constexpr std::uint32_t kLowestRate = 1000;
inline constexpr std::uint32_t kHighestRate = 384000;

// What the firmware's sound should be; what is not given stays as the input has it.
struct ConversionRequest {
    std::optional<std::uint32_t> rate;
    std::optional<std::uint16_t> channels;  // 1 or 2
    std::optional<SampleFormat> sample;
    bool dither = true;  // TPDF dither where the bit depth is reduced
    bool noDitherGiven = false;
    // IMA ADPCM's bytes per block; without it 256 a channel.
    std::optional<std::uint16_t> blockAlign;

    // Whether the input is to be decoded and converted at all: without any of
    // these options its bytes are copied as they are.
    bool Requested() const { return rate || channels || sample || noDitherGiven; }
};

// "u8", "s16", "s24", "s32", "f32", "ulaw", "alaw", "ima-adpcm", "qoa".
inline std::optional<SampleFormat> SampleFormatNamed(std::string_view name) {
    constexpr struct {
        std::string_view name;
        SampleFormat format;
    } kNames[] = {{"u8", SampleFormat::U8},   {"s16", SampleFormat::S16},   {"s24", SampleFormat::S24},
                  {"s32", SampleFormat::S32}, {"f32", SampleFormat::F32},   {"ulaw", SampleFormat::ULaw},
                  {"alaw", SampleFormat::ALaw}, {"ima-adpcm", SampleFormat::ImaAdpcm}, {"qoa", SampleFormat::Qoa}};
    for (const auto& entry : kNames) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

}  // namespace quendrel
