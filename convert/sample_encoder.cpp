/*
 * Describes each sample format as a WAV file stores it, and turns doubles into those bytes. Encode
 * walks the samples once; each format but F32 goes through Quantize, which dithers, rounds and
 * clips to an integer, and the bytes are then written low byte first.
 */
#include "convert/sample_encoder.h"

#include <cmath>
#include <cstring>

#include "convert/g711.h"
#include "core/wave/wave_format.h"

namespace quendrel {

SampleLayout LayoutOf(SampleFormat format) {
    switch (format) {
        case SampleFormat::U8: return {1, 8, 1, 8};
        case SampleFormat::S16: return {1, 16, 2, 16};
        case SampleFormat::S24: return {1, 24, 3, 24};
        case SampleFormat::S32: return {1, 32, 4, 32};
        case SampleFormat::F32: return {3, 32, 4, 0};
        case SampleFormat::ULaw: return {7, 8, 1, 16};
        case SampleFormat::ALaw: return {6, 8, 1, 16};
        // The codecs take 16-bit samples; a block holds many.
        case SampleFormat::ImaAdpcm: return {kFormatImaAdpcm, 4, 0, 16};
        // Zero bytes per sample marks a codec, whose samples have no whole-byte size; they are
        // still quantized to 16 bits.
        case SampleFormat::Qoa: return {kFormatQoa, 3, 0, 16};
    }
    return {1, 16, 2, 16};
}

// Scales by 2^(bits-1), so at 16 bits 0.5 gives 16384, while 1.0 gives 32768, is held to 32767 and
// counts as clipped; -1.0 fits exactly. Dither goes in before the range check, so it can itself
// push a loud sample over the edge.
std::int32_t SampleEncoder::Quantize(double sample, int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    double value = sample * scale;
    if (dither_) value += noise_.Next();
    double rounded = std::floor(value + 0.5);
    if (rounded > scale - 1) {
        rounded = scale - 1;
        ++clipped_;
    } else if (rounded < -scale) {
        rounded = -scale;
        ++clipped_;
    }
    return static_cast<std::int32_t>(rounded);
}

void SampleEncoder::Encode(std::span<const double> samples, std::vector<unsigned char>& out) {
    const SampleLayout layout = LayoutOf(format_);
    const std::size_t start = out.size();
    out.resize(start + samples.size() * layout.bytesPerSample);
    unsigned char* bytes = out.data() + start;
    for (const double sample : samples) {
        switch (format_) {
            // 8-bit WAV samples are unsigned, so silence is 128 and -1.0 is 0.
            case SampleFormat::U8: *bytes++ = static_cast<unsigned char>(Quantize(sample, 8) + 128); break;
            case SampleFormat::ULaw: *bytes++ = LinearToULaw(static_cast<std::int16_t>(Quantize(sample, 16))); break;
            case SampleFormat::ALaw: *bytes++ = LinearToALaw(static_cast<std::int16_t>(Quantize(sample, 16))); break;
            // Floats are neither dithered nor clipped: values beyond +-1 are kept.
            case SampleFormat::F32: {
                const auto single = static_cast<float>(sample);
                std::uint32_t bits = 0;
                std::memcpy(&bits, &single, sizeof bits);
                for (int i = 0; i < 4; ++i) *bytes++ = static_cast<unsigned char>(bits >> (8 * i));
                break;
            }
            default: {
                // Unsigned, so that the shifts take two's complement bytes: -1.0 in S24 is
                // -8388608, written 00 00 80.
                const auto value = static_cast<std::uint32_t>(Quantize(sample, layout.quantizedBits));
                for (int i = 0; i < layout.bytesPerSample; ++i) *bytes++ = static_cast<unsigned char>(value >> (8 * i));
            }
        }
    }
}

}  // namespace quendrel
