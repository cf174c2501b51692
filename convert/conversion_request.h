#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "quendrel_limits.h"

namespace quendrel {

// The sample formats a conversion writes, little-endian as in WAV files: u8
// unsigned (as 8-bit WAV data is), the others signed or IEEE float, u-law and
// A-law as G.711; and two codecs of 16-bit samples: IMA ADPCM in WAVE blocks
// (format 0x11) and a QOA stream.
enum class SampleFormat { U8, S16, S24, S32, F32, ULaw, ALaw, ImaAdpcm, Qoa };

inline bool IsCodec(SampleFormat format) { return format == SampleFormat::ImaAdpcm || format == SampleFormat::Qoa; }

// quendrel_limits.h names the formats in this order.
static_assert(std::size(limits::kSampleFormats) == static_cast<std::size_t>(SampleFormat::Qoa) + 1);

// What the firmware's sound should be; what is not given stays as the input has it.
struct ConversionRequest {
    std::optional<std::uint32_t> rate;
    std::optional<std::uint16_t> channels;  // one of limits::kChannelCounts
    std::optional<SampleFormat> sample;
    bool dither = true;  // TPDF dither where the bit depth is reduced
    bool noDitherGiven = false;
    // IMA ADPCM's bytes per block; without it limits::kImaBlockDefault a channel.
    std::optional<std::uint16_t> blockAlign;

    // Whether the input is to be decoded and converted at all: without any of
    // these options its bytes are copied as they are.
    bool Requested() const { return rate || channels || sample || noDitherGiven; }
};

// The format of one of the names in limits::kSampleFormats ("u8", "s16",
// ..., "ima-adpcm", "qoa").
inline std::optional<SampleFormat> SampleFormatNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(limits::kSampleFormats); ++i) {
        if (limits::kSampleFormats[i] == name) return static_cast<SampleFormat>(i);
    }
    return std::nullopt;
}

}  // namespace quendrel
