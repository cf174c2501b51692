/*
 * Works out, byte for byte, what the AVR player would output for a sound, using the player's own
 * functions. ReadAvrOutput first turns away encodings, channel counts and rates the player cannot
 * handle. It then takes one of two paths: IMA ADPCM and QOA are decoded to 16-bit samples first,
 * while stored samples are converted straight from their bytes. Both paths end by fading the last
 * frame to 0.
 */
#include "cli/avr_output.h"

#include <algorithm>

#include <quendrel/avr_player.h>

#include "cli/chip_samples.h"
#include "core/wave/wave_format.h"

namespace quendrel::cli {
namespace {

// A refusal carries only its reason: the rate stays 0 and there are no bytes. The text passed in
// continues the sentence begun here.
AvrOutput Refused(std::string problem) {
    AvrOutput output;
    output.problem = "the AVR player " + problem;
    return output;
}

// After a sound's last frame the player fades each channel's last sample
// to 0 on the next ticks, as it does for a sound stopped.
void AppendFade(std::vector<std::uint8_t>& bytes, const std::vector<std::int16_t>& lastFrame) {
    // Ticks outside, channels inside, which keeps the bytes interleaved. Tick 0 would be the last
    // frame itself, which the caller has already appended.
    for (std::uint8_t k = 1; k <= QUENDREL_PLAYER__FADE_TICKS; ++k) {
        for (const std::int16_t sample : lastFrame) bytes.push_back(quendrel_player__byte(quendrel_player__faded(sample, k)));
    }
}

}  // namespace

AvrOutput ReadAvrOutput(const Sound& sound, std::span<const unsigned char> bytes, std::uint32_t clockHz) {
    const WaveFormat& format = sound.format;
    const std::uint8_t kind = quendrel_player__kind(format.encoding, format.bitsPerSample);
    if (kind == QUENDREL_PLAYER__NONE) {
        return Refused("does not play " + EncodingName(format.encoding) + " of " +
                       std::to_string(format.bitsPerSample) +
                       " bits a sample (it plays PCM u8 and s16, u-law, A-law, IMA ADPCM and QOA)");
    }
    if (format.channels != 1 && format.channels != 2) {
        return Refused("plays 1 or 2 channels, not " + std::to_string(format.channels));
    }
    // The cast loses nothing, as the channel count is 1 or 2 by now.
    const quendrel_player__timer timer =
        quendrel_player__timer_for(clockHz, format.sampleRate, static_cast<std::uint8_t>(format.channels));
    // A rate of 0 means no timer setting fits. The highest rate tells the two reasons apart: too
    // fast for this clock, or between the rates it can make.
    if (timer.rate == 0) {
        const std::uint32_t highest = quendrel_player__max_rate(clockHz);
        if (format.sampleRate > highest) {
            return Refused("plays at most " + std::to_string(highest) + " Hz at " +
                           std::to_string(clockHz / 1000000) + " MHz, not " + std::to_string(format.sampleRate) +
                           " Hz");
        }
        return Refused("makes no rate within 1% of " + std::to_string(format.sampleRate) + " Hz at " +
                       std::to_string(clockHz / 1000000) + " MHz");
    }
    AvrOutput output;
    output.rate = timer.rate;
    if (kind == QUENDREL_PLAYER__IMA || kind == QUENDREL_PLAYER__QOA) {
        ChipSamples decoded = ReadChipSamples(sound, bytes);
        // The decoder's own words, without the player prefix; the rate goes back to 0.
        if (!decoded.problem.empty()) return {0, {}, decoded.problem};
        output.bytes.reserve(decoded.samples.size() + QUENDREL_PLAYER__FADE_TICKS * format.channels);
        for (const std::int16_t sample : decoded.samples) output.bytes.push_back(quendrel_player__byte(sample));
        // A sound without a frame has nothing to fade, and the iterators below would start before
        // the first sample.
        if (decoded.samples.size() >= format.channels) {
            AppendFade(output.bytes, {decoded.samples.end() - format.channels, decoded.samples.end()});
        }
        return output;
    }
    // Stored samples, a byte each: as the player's play() checks and reads them.
    const unsigned size = quendrel_player__stored_size(kind);
    // Past this check a frame is exactly channels * size bytes, which the indexing below relies
    // on.
    if (format.blockAlign != format.channels * size) {
        return Refused("refuses a block align of " + std::to_string(format.blockAlign) + " bytes for " +
                       std::to_string(format.channels) + " channels of " + std::to_string(format.bitsPerSample) +
                       " bits");
    }
    // Counts samples, not frames, and only whole frames that are really there: 10 bytes of 16-bit
    // stereo give 10 / 4 = 2 frames, so 4 samples, however many the sound claims.
    const std::uint64_t count =
        std::min<std::uint64_t>(FramesOf(sound), bytes.size() / format.blockAlign) * format.channels;
    output.bytes.reserve(count + QUENDREL_PLAYER__FADE_TICKS * format.channels);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The last byte of a sample is its high one: 16-bit sample 3 is read at 3 * 2 + 1 = 7.
        // With one byte a sample it is that byte.
        output.bytes.push_back(quendrel_player__stored_byte(kind, bytes[i * size + size - 1]));
    }
    if (count >= format.channels) {
        std::vector<std::int16_t> last;
        for (std::uint64_t i = count - format.channels; i < count; ++i) {
            // The fade starts from the whole sample, not the output byte, so both ends of it are
            // passed; for one-byte kinds they are the same byte.
            last.push_back(quendrel_player__stored_sample(kind, bytes[i * size], bytes[i * size + size - 1]));
        }
        AppendFade(output.bytes, last);
    }
    return output;
}

}  // namespace quendrel::cli
