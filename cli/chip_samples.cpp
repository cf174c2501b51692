/*
 * Routes a sound by its encoding to a sample-by-sample expansion or to a block decoder that is set
 * up over the whole data and then drained piece by piece. All paths end in a ChipSamples, and a
 * refusal is one with no samples and a filled problem, so the problem text tells the outcomes
 * apart. Sizes and channel counts are checked before any decoding, because the loops and divisions
 * further on depend on them. Nothing is kept between calls.
 */
#include "cli/chip_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The firmware's own headers: the preview is what they do, not a copy of it.
#include <quendrel/avr_player.h>
#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>

#include "core/wave/wave_format.h"

namespace quendrel::cli {
namespace {

constexpr std::uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatALaw = 6, kFormatULaw = 7;
// Frames a decoder is asked for at a time.
constexpr std::uint32_t kPiece = 1024;

ChipSamples Refused(std::string problem) { return {{}, std::move(problem)}; }

// Stored samples are little-endian, so the last two bytes are the highest: the 24-bit bytes 56 34
// 12 give 0x1234, and the low byte is cut off without rounding. Needs at least two bytes, which is
// why Expand handles 8-bit PCM itself.
std::int16_t TopSixteenBits(const unsigned char* sample, unsigned bytes) {
    return static_cast<std::int16_t>(sample[bytes - 2] | (sample[bytes - 1] << 8));
}

std::int16_t FromFloat(const unsigned char* sample) {
    float value;
    // Putting the bits together by shifts makes the result independent of the machine's byte order
    // and of the sample's alignment.
    const std::uint32_t bits = static_cast<std::uint32_t>(sample[0]) | static_cast<std::uint32_t>(sample[1]) << 8 |
                               static_cast<std::uint32_t>(sample[2]) << 16 |
                               static_cast<std::uint32_t>(sample[3]) << 24;
    std::memcpy(&value, &bits, sizeof value);
    // clamp passes a NaN through, and lround has no defined result for one.
    if (std::isnan(value)) return 0;
    // In double, where the product is exact: only lround rounds, half away from zero.
    return static_cast<std::int16_t>(std::lround(std::clamp(static_cast<double>(value), -1.0, 1.0) * 32767.0));
}

// PCM, float and G.711: one stored sample at a time, each of `bytes` bytes.
ChipSamples Expand(const Sound& sound, std::span<const unsigned char> data) {
    const WaveFormat& format = sound.format;
    const unsigned bytes = format.bitsPerSample / 8u;
    const std::uint16_t encoding = format.encoding;
    const bool pcm = encoding == kFormatPcm && (bytes == 1 || bytes == 2 || bytes == 3 || bytes == 4);
    const bool real = encoding == kFormatFloat && bytes == 4;
    const bool g711 = (encoding == kFormatULaw || encoding == kFormatALaw) && bytes == 1;
    // The division by 8 rounds down, so 12 bits would pass for one byte; the remainder test
    // refuses it.
    if ((!pcm && !real && !g711) || format.bitsPerSample % 8 != 0) {
        return Refused(EncodingName(encoding) + " of " + std::to_string(format.bitsPerSample) +
                       " bits a sample has no preview");
    }
    // The loop below steps by `bytes` alone, so frames must be packed without padding. As channels
    // and bytes are at least 1 here, this also keeps the divisor below from being zero.
    if (format.blockAlign != format.channels * bytes) {
        return Refused("a block align of " + std::to_string(format.blockAlign) + " bytes does not fit " +
                       std::to_string(format.channels) + " channels of " + std::to_string(format.bitsPerSample) +
                       " bits");
    }
    // The smaller of the frames declared and the whole frames present: 10 bytes of 16-bit stereo
    // hold 2 frames, so 4 samples, and the last 2 bytes are left out.
    const std::uint64_t count = std::min<std::uint64_t>(FramesOf(sound), data.size() / format.blockAlign) *
                                format.channels;
    ChipSamples chip;
    chip.samples.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* sample = data.data() + i * bytes;
        std::int16_t value;
        // G.711 is one byte wide too, so it must be picked out before the one-byte test, which
        // stands for unsigned PCM.
        if (real) {
            value = FromFloat(sample);
        } else if (encoding == kFormatULaw) {
            value = quendrel_player__ulaw(*sample);
        } else if (encoding == kFormatALaw) {
            value = quendrel_player__alaw(*sample);
        } else if (bytes == 1) {
            // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            value = static_cast<std::int16_t>((*sample - 128) * 256);
        } else {
            value = TopSixteenBits(sample, bytes);
        }
        chip.samples.push_back(value);
    }
    return chip;
}

// Reads a decoder to its end: every frame, or what it gave before damage.
template <typename Decoder, typename Read, typename Damaged>
ChipSamples DecodeAll(Decoder& decoder, unsigned channels, Read read, Damaged damaged, const char* name) {
    ChipSamples chip;
    // The decoder counts in frames and writes one value per channel for each.
    std::vector<std::int16_t> piece(static_cast<std::size_t>(kPiece) * channels);
    while (const std::uint32_t frames = read(&decoder, piece.data(), kPiece)) {
        chip.samples.insert(chip.samples.end(), piece.begin(), piece.begin() + frames * channels);
    }
    // Zero frames can mean the end or damage, so the decoder is asked which. After damage the
    // samples are dropped and only their frame count is reported: 4096 stereo values read as frame
    // 2048.
    if (damaged(&decoder)) {
        return Refused(std::string("the ") + name + " decoder finds the data damaged after frame " +
                       std::to_string(chip.samples.size() / channels));
    }
    return chip;
}

ChipSamples DecodeIma(const Sound& sound, std::span<const unsigned char> data) {
    const WaveFormat& format = sound.format;
    const std::uint64_t frames = FramesOf(sound);
    // The decoder takes 32-bit sizes; without this test the casts below would silently cut longer
    // ones.
    if (data.size() > UINT32_MAX || frames > UINT32_MAX) return Refused("the IMA ADPCM data is too long to decode");
    quendrel_ima_adpcm decoder;
    switch (quendrel_ima_adpcm_init(&decoder, data.data(), static_cast<std::uint32_t>(data.size()), format.channels,
                                    format.blockAlign, static_cast<std::uint32_t>(frames))) {
        case QUENDREL_IMA_ADPCM_OK: break;
        case QUENDREL_IMA_ADPCM_UNSUPPORTED_CHANNELS:
            return Refused("the IMA ADPCM decoder takes 1 or 2 channels, not " + std::to_string(format.channels));
        case QUENDREL_IMA_ADPCM_INVALID_BLOCK_ALIGN:
            return Refused("the IMA ADPCM decoder refuses a block align of " + std::to_string(format.blockAlign) +
                           " bytes for " + std::to_string(format.channels) + " channels");
        default: return Refused("the IMA ADPCM decoder refuses the data");
    }
    return DecodeAll(decoder, format.channels, quendrel_ima_adpcm_read, quendrel_ima_adpcm_damaged, "IMA ADPCM");
}

ChipSamples DecodeQoa(const Sound& sound, std::span<const unsigned char> data) {
    if (data.size() > UINT32_MAX) return Refused("the QOA stream is too long to decode");
    quendrel_qoa decoder;
    switch (quendrel_qoa_init(&decoder, data.data(), static_cast<std::uint32_t>(data.size()))) {
        case QUENDREL_QOA_OK: break;
        case QUENDREL_QOA_STREAMING: return Refused("the QOA stream gives no length (0 samples in its header)");
        case QUENDREL_QOA_TOO_MANY_CHANNELS:
            return Refused("the QOA decoder takes at most " + std::to_string(QUENDREL_QOA_MAX_CHANNELS) +
                           " channels");
        default: return Refused("the samples are no QOA stream the decoder takes");
    }
    // The output is interleaved by the stream's own count, so a differing header would make its
    // reader split the frames wrongly.
    if (decoder.channels != sound.format.channels) {
        return Refused("the QOA stream has " + std::to_string(decoder.channels) + " channels, the header says " +
                       std::to_string(sound.format.channels));
    }
    return DecodeAll(decoder, decoder.channels, quendrel_qoa_read, quendrel_qoa_damaged, "QOA");
}

}  // namespace

ChipSamples ReadChipSamples(const Sound& sound, std::span<const unsigned char> bytes) {
    // Expand and DecodeAll both divide by values that would be zero without channels.
    if (sound.format.channels == 0) return Refused("the sound has no channels");
    switch (sound.format.encoding) {
        case kFormatImaAdpcm:
            // Another width leaves the switch for Expand, which refuses the encodings it does not
            // know and names them.
            if (sound.format.bitsPerSample != 4) break;
            return DecodeIma(sound, bytes);
        case kFormatQoa: return DecodeQoa(sound, bytes);
        default: break;
    }
    return Expand(sound, bytes);
}

}  // namespace quendrel::cli
