// The codecs' encoders on sounds small enough to work out by hand, and on a
// state the encoder must carry from frame to frame as the decoder does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "convert/ima_adpcm_encoder.h"
#include "convert/qoa_encoder.h"

namespace quendrel {
namespace {

// The encoder's look-ahead may code a sample the other way from its target
// by the smallest step, when that sets up the next sample. Here the sound is
// 0, 0, -48 in a block of 8 bytes (9 frames, the rest padding).
//
// The best coding, from the decoder's arithmetic: step index 15 (step 31),
// then code 8, the smallest step down, 31 >> 3 = 3: the first sample is -3
// (an error of 3, squared 9) and the index drops to 14 (step 28); then code
// 14, down by 28 >> 3 + 28 + 28 >> 1 = 3 + 28 + 14 = 45, to -48 exactly.
// Nothing does better: an error under 9 needs the first sample within 2 of
// 0, which only a step under 24 gives (index 12 or below, magnitude 0 or 1),
// and the next step is then at most 21, whose largest code moves 2 + 21 + 10
// + 5 = 38: -48 stays 8 or more away. An error of 9 needs the first sample at
// +-3 and the second at -48 exactly: +-3 comes from indices 13 to 15 with
// magnitude 0, 1 to 4 with magnitude 1 or 0 with magnitude 2, and of their
// next steps only 28 (index 14) has a code of 45 (magnitude 6), from -3.
// The nearest code for the first sample (code 0, up by 3, then at best -49 or
// -42) is worse by one.
TEST(ImaAdpcmEncoder, TakesTheSmallestStepTheOtherWayWhenItSetsUpTheNextSample) {
    ImaAdpcmEncoder encoder(1, 8);
    std::vector<unsigned char> out;
    const std::vector<std::int16_t> sound = {0, 0, -48};
    encoder.Encode(sound, out);
    encoder.Finish(out);
    ASSERT_EQ(out.size(), 8u);
    const std::vector<unsigned char> start(out.begin(), out.begin() + 5);
    EXPECT_EQ(start, (std::vector<unsigned char>{
                         0x00, 0x00,  // the first sample, 0
                         0x0F, 0x00,  // step index 15, a zero byte
                         0xE8,        // code 8 (low nibble), then code 14
                     }));
}

// QOA as its format description decodes it: each frame from the 16-bit
// history and weights in its header; a prediction of the history weighted in
// 1/8192ths; each weight moved a sixteenth of the residual towards the sign
// of its history sample. Sums in 64 bits, as no chip would, so that a stream
// whose weights grow large still decodes here.
std::vector<std::vector<int>> DecodeQoaFrames(const std::vector<unsigned char>& stream) {
    static const int kScaleFactors[16] = {1,   7,   21,  45,  84,   138,  211,  304,
                                          421, 562, 731, 928, 1157, 1419, 1715, 2048};
    const auto u16 = [&](std::size_t at) { return stream[at] << 8 | stream[at + 1]; };
    const auto s16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(u16(at))); };
    std::vector<std::vector<int>> frames;
    std::size_t at = 8;  // past "qoaf" and the samples per channel
    while (at + 8 <= stream.size()) {
        const int samples = u16(at + 4), bytes = u16(at + 6);  // one channel
        long long history[4], weights[4];
        for (int i = 0; i < 4; ++i) {
            history[i] = s16(at + 8 + 2 * i);
            weights[i] = s16(at + 16 + 2 * i);
        }
        std::vector<int> decoded;
        for (int slice = 0; slice * 20 < samples; ++slice) {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k) bits = bits << 8 | stream[at + 24 + 8 * slice + k];
            const int scale = kScaleFactors[bits >> 60];
            for (int i = 0; i < 20 && slice * 20 + i < samples; ++i) {
                const int residual = static_cast<int>(bits >> (57 - 3 * i) & 7);
                // 0.75, 2.5, 4.5 and 7 times the scale factor, rounded half away from zero; up, then down.
                const int magnitudes[4] = {(3 * scale + 2) / 4, (5 * scale + 1) / 2, (9 * scale + 1) / 2, 7 * scale};
                const int value = residual % 2 == 0 ? magnitudes[residual / 2] : -magnitudes[residual / 2];
                long long sum = 0;
                for (int k = 0; k < 4; ++k) sum += history[k] * weights[k];
                const int sample = static_cast<int>(std::clamp<long long>((sum >> 13) + value, -32768, 32767));
                for (int k = 0; k < 4; ++k) weights[k] += history[k] < 0 ? -(value >> 4) : value >> 4;
                std::copy(history + 1, history + 4, history);
                history[3] = sample;
                decoded.push_back(sample);
            }
        }
        frames.push_back(std::move(decoded));
        at += static_cast<std::size_t>(bytes);
    }
    return frames;
}

// A frame's header holds the predictor's weights as 16-bit values, and the
// decoder starts the frame from those: so must the encoder, whatever it held
// before. Started from weights past 16 bits whose 16-bit values are the usual
// start (0, 0, -8192, 16384), it must write what an encoder from the usual
// start writes; one that went on from the wider values would code for a
// predictor no decoder has. The sound is a quiet triangle wave (from -8000 up
// and down by 500 a sample), which QOA follows closely once its first slice
// has brought the predictor round.
TEST(QoaEncoder, StartsEachFrameFromTheStateItsHeaderHolds) {
    std::vector<std::int16_t> sound;
    for (int i = 0; i < 200; ++i) {
        const int k = i % 64;
        sound.push_back(static_cast<std::int16_t>(k < 32 ? -8000 + 500 * k : 8000 - 500 * (k - 32)));
    }
    QoaEncoder::Predictor wide{};
    wide.weights[2] = -8192 - 65536;
    wide.weights[3] = 16384 + 65536;
    std::vector<unsigned char> usual, fromWide;
    QoaEncoder usualEncoder(1, 8000, static_cast<std::uint32_t>(sound.size()));
    usualEncoder.Encode(sound, usual);
    usualEncoder.Finish(usual);
    QoaEncoder wideEncoder(1, 8000, static_cast<std::uint32_t>(sound.size()), std::span(&wide, 1));
    wideEncoder.Encode(sound, fromWide);
    wideEncoder.Finish(fromWide);
    EXPECT_EQ(fromWide, usual);

    const std::vector<std::vector<int>> frames = DecodeQoaFrames(fromWide);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 200u);
    // After the first slice every sample within an eighth of the wave's height.
    std::vector<std::size_t> far;
    for (std::size_t i = 20; i < 200; ++i) {
        if (std::abs(frames[0][i] - sound[i]) > 1000) far.push_back(i);
    }
    EXPECT_EQ(far, std::vector<std::size_t>{});
}

// A loud square wave (2 samples up, 4 down) drives the predictor's weights so
// far that within the first frame no way of coding a slice keeps its
// predictions within 32 bits, where every decoder stops for damage. The
// encoder refuses the sound rather than write a stream that stops.
TEST(QoaEncoder, RefusesASoundWhosePredictionWouldOverflow) {
    std::vector<std::int16_t> sound;
    for (int i = 0; i < 5120; ++i) sound.push_back(static_cast<std::int16_t>(i % 6 < 2 ? 26312 : -26312));
    QoaEncoder encoder(1, 8000, static_cast<std::uint32_t>(sound.size()));
    std::vector<unsigned char> stream;
    EXPECT_THROW(
        {
            encoder.Encode(sound, stream);
            encoder.Finish(stream);
        },
        std::runtime_error);
}

// Weights that fit 16 bits may still overflow the first prediction from the
// history they start with: the header then holds the usual start's weights,
// beside that history, so the frame decodes.
TEST(QoaEncoder, StartsAFrameAfreshWhenItsWeightsWouldOverflowAtOnce) {
    QoaEncoder::Predictor start{};
    for (int k = 0; k < 4; ++k) {
        start.history[k] = -32768;
        start.weights[k] = 32767;  // -32768 * 32767 * 4 is past 32 bits
    }
    const std::vector<std::int16_t> sound(40, 0);
    QoaEncoder encoder(1, 8000, static_cast<std::uint32_t>(sound.size()), std::span(&start, 1));
    std::vector<unsigned char> stream;
    encoder.Encode(sound, stream);
    encoder.Finish(stream);
    // "qoaf", the samples, the frame header, then the history and the weights.
    const std::vector<unsigned char> state(stream.begin() + 16, stream.begin() + 32);
    EXPECT_EQ(state, (std::vector<unsigned char>{0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0,  //
                                                 0, 0, 0, 0, 0xE0, 0x00, 0x40, 0x00}));
}

}  // namespace
}  // namespace quendrel
