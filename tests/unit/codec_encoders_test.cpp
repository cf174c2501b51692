// The codecs' encoders on sounds small enough to work out by hand, and on a
// state the encoder must carry from frame to frame as the decoder does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>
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

// QOA's arithmetic as its format description gives it, in 64 bits so that
// nothing here overflows unseen.
namespace qoa {

constexpr int kScaleFactors[16] = {1, 7, 21, 45, 84, 138, 211, 304, 421, 562, 731, 928, 1157, 1419, 1715, 2048};

// What `code` stands for at the scale factor of index `scale`: 0.75, 2.5,
// 4.5 and 7 times the scale factor, rounded half away from zero; up, then
// down.
int Residual(int scale, int code) {
    const int sf = kScaleFactors[scale];
    const int magnitudes[4] = {(3 * sf + 2) / 4, (5 * sf + 1) / 2, (9 * sf + 1) / 2, 7 * sf};
    return code % 2 == 0 ? magnitudes[code / 2] : -magnitudes[code / 2];
}

// A channel's predictor: the last 4 samples, most recent last, and their weights.
struct Lms {
    long long history[4];
    long long weights[4];
};

// The history weighted in 1/8192ths, rounded down.
long long Predict(const Lms& lms) {
    long long sum = 0;
    for (int k = 0; k < 4; ++k) sum += lms.history[k] * lms.weights[k];
    return sum >> 13;
}

// Whether a decoder that sums in 32 bits makes that prediction without
// overflow: every product and every partial sum within 32 bits. One that
// would overflow is damage to every decoder (quendrel/qoa.h stops there).
bool PredictionFits(const Lms& lms) {
    long long sum = 0;
    for (int k = 0; k < 4; ++k) {
        const long long product = lms.history[k] * lms.weights[k];
        sum += product;
        if (product < INT32_MIN || product > INT32_MAX || sum < INT32_MIN || sum > INT32_MAX) return false;
    }
    return true;
}

int Clamp16(long long value) { return static_cast<int>(std::clamp<long long>(value, -32768, 32767)); }

// Each weight moves a sixteenth of the residual (rounded down) towards the
// sign of its history sample; the decoded sample joins the history.
void Update(Lms& lms, int sample, int residual) {
    for (int k = 0; k < 4; ++k) lms.weights[k] += lms.history[k] < 0 ? -(residual >> 4) : residual >> 4;
    std::copy(lms.history + 1, lms.history + 4, lms.history);
    lms.history[3] = sample;
}

// The channel state a mono frame's header at `at` holds: 16-bit history, then weights.
Lms FrameState(const std::vector<unsigned char>& stream, std::size_t at) {
    const auto s16 = [&](std::size_t i) { return static_cast<std::int16_t>(stream[i] << 8 | stream[i + 1]); };
    Lms lms{};
    for (int k = 0; k < 4; ++k) {
        lms.history[k] = s16(at + 8 + 2 * k);
        lms.weights[k] = s16(at + 16 + 2 * k);
    }
    return lms;
}

std::uint64_t Slice(const std::vector<unsigned char>& stream, std::size_t at) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = bits << 8 | stream[at + k];
    return bits;
}

// The samples of one slice decoded from `lms`, which is left as the decoder
// leaves it.
std::vector<int> DecodeSlice(std::uint64_t bits, std::size_t count, Lms& lms) {
    std::vector<int> decoded;
    const int scale = static_cast<int>(bits >> 60);
    for (std::size_t i = 0; i < count; ++i) {
        const int residual = Residual(scale, static_cast<int>(bits >> (57 - 3 * i) & 7));
        const int sample = Clamp16(Predict(lms) + residual);
        Update(lms, sample, residual);
        decoded.push_back(sample);
    }
    return decoded;
}

// Every frame of a mono stream, decoded from the state its header holds. The
// sums are 64-bit, as no chip's would be, so that a stream whose weights grow
// large still decodes here.
std::vector<std::vector<int>> DecodeFrames(const std::vector<unsigned char>& stream) {
    std::vector<std::vector<int>> frames;
    std::size_t at = 8;  // past "qoaf" and the samples per channel
    while (at + 8 <= stream.size()) {
        const std::size_t samples = stream[at + 4] << 8 | stream[at + 5];
        const std::size_t bytes = stream[at + 6] << 8 | stream[at + 7];
        Lms lms = FrameState(stream, at);
        std::vector<int> decoded;
        for (std::size_t slice = 0; slice * 20 < samples; ++slice) {
            const std::vector<int> part =
                DecodeSlice(Slice(stream, at + 24 + 8 * slice), std::min<std::size_t>(20, samples - slice * 20), lms);
            decoded.insert(decoded.end(), part.begin(), part.end());
        }
        frames.push_back(std::move(decoded));
        at += bytes;
    }
    return frames;
}

}  // namespace qoa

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

    const std::vector<std::vector<int>> frames = qoa::DecodeFrames(fromWide);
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

// The ways QoaEncoder codes a slice, worked out here from QOA's rules: at
// each scale factor, every residual the one whose decoded sample is nearest
// (the lower code of two as near) to the sample, or to a point past the
// sample, away from the prediction, by 1/8, 2/8 or 3/8 of the scale factor
// (rounded down); and the way that holds the weights where they are: scale
// factor 1 and every code 0, a residual of +1, whose sixteenth rounds to 0.
// A way is open when every prediction of the slice and the next one after it
// fit 32 bits.
struct QoaWay {
    std::uint64_t bits = 0;
    long long error = 0;  // the sum of the squared differences
    bool open = true;
};

QoaWay CodeWay(qoa::Lms lms, const std::vector<int>& samples, int scale, int lean, bool hold) {
    QoaWay way;
    way.bits = static_cast<std::uint64_t>(scale) << 60;
    const int past = lean * qoa::kScaleFactors[scale] / 8;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!qoa::PredictionFits(lms)) {
            way.open = false;
            return way;
        }
        const long long predicted = qoa::Predict(lms);
        const long long aim = samples[i] + (samples[i] < predicted ? -past : past);
        int code = 0;
        for (int c = 1; c < (hold ? 1 : 8); ++c) {
            const long long distance = std::llabs(aim - qoa::Clamp16(predicted + qoa::Residual(scale, c)));
            if (distance < std::llabs(aim - qoa::Clamp16(predicted + qoa::Residual(scale, code)))) code = c;
        }
        const int residual = qoa::Residual(scale, code);
        const int decoded = qoa::Clamp16(predicted + residual);
        way.error += static_cast<long long>(samples[i] - decoded) * (samples[i] - decoded);
        way.bits |= static_cast<std::uint64_t>(code) << (57 - 3 * i);
        qoa::Update(lms, decoded, residual);
    }
    way.open = qoa::PredictionFits(lms);
    return way;
}

// Every way: 16 scale factors with 4 leans each, and the hold last.
std::vector<QoaWay> EveryWay(const qoa::Lms& lms, const std::vector<int>& samples) {
    std::vector<QoaWay> ways;
    for (int lean = 0; lean < 4; ++lean) {
        for (int scale = 0; scale < 16; ++scale) ways.push_back(CodeWay(lms, samples, scale, lean, false));
    }
    ways.push_back(CodeWay(lms, samples, 0, 0, true));
    return ways;
}

// The one-slice stream QoaEncoder writes of `samples` (mono), started from `start`.
std::vector<unsigned char> EncodeOneSlice(const std::vector<int>& samples, const QoaEncoder::Predictor& start) {
    std::vector<std::int16_t> sound(samples.begin(), samples.end());
    QoaEncoder encoder(1, 8000, static_cast<std::uint32_t>(sound.size()), std::span(&start, 1));
    std::vector<unsigned char> stream;
    encoder.Encode(sound, stream);
    encoder.Finish(stream);
    return stream;
}

constexpr std::size_t kFirstSlice = 8 + 8 + 16;  // past the file header, the frame header and the state

// Short slices from many states, each against every way worked out above:
// the encoder's slice must be open and of the least error any open way has.
// The weights start within +-8000 and move at most 7 x 2048 / 16 = 896 a
// sample, so that over 4 samples they stay under 11585 each, where their
// size costs nothing (QoaEncoder penalises only weights past what a 16-bit
// state holds well), and no prediction comes near 32 bits.
//
// The cases are of three kinds: quiet, any samples; loud, where decoded
// samples clamp; and what the hold would decode from a loud history of one
// sign, the first sample a little below it and the others near it. There the
// hold way is often the only best: the nearest residual of the first sample,
// -1, moves every weight by 1, which moves the next predictions by about 12,
// more than the small residuals make up for.
TEST(QoaEncoder, CodesEachSliceTheWayOfLeastError) {
    std::mt19937 random(20260101);  // its sequence is the standard's: the same cases everywhere
    const auto between = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    int holdAloneBest = 0;
    for (int round = 0; round < 20000; ++round) {
        const int kind = round % 3;
        QoaEncoder::Predictor start{};
        const int loudness = kind == 0 ? between(1, 8000) : 32767;
        const int sign = between(0, 1) == 0 ? -1 : 1;
        for (int k = 0; k < 4; ++k) {
            start.history[k] = static_cast<std::int16_t>(kind == 1 ? sign * between(16000, 32767)
                                                                   : between(-loudness - 1, loudness));
            start.weights[k] = between(-8000, 8000);
        }
        qoa::Lms lms{};
        for (int k = 0; k < 4; ++k) {
            lms.history[k] = start.history[k];
            lms.weights[k] = start.weights[k];
        }
        std::vector<int> samples(static_cast<std::size_t>(between(1, 4)));
        qoa::Lms held = lms;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (kind == 1) {
                const int decoded = qoa::Clamp16(qoa::Predict(held) + 1);
                qoa::Update(held, decoded, 1);
                samples[i] = qoa::Clamp16(decoded + (i == 0 ? between(-3, -1) : between(0, 3) == 0 ? between(-2, 2) : 0));
            } else {
                samples[i] = between(-loudness - 1, loudness);
            }
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);

        const std::vector<QoaWay> ways = EveryWay(lms, samples);
        long long least = -1;
        for (const QoaWay& way : ways) {
            if (way.open && (least < 0 || way.error < least)) least = way.error;
        }
        ASSERT_GE(least, 0);
        const auto best = [&](const QoaWay& way) { return way.open && way.error == least; };
        if (best(ways.back()) && std::count_if(ways.begin(), ways.end(), best) == 1) ++holdAloneBest;

        const std::vector<unsigned char> stream = EncodeOneSlice(samples, start);
        ASSERT_EQ(stream.size(), kFirstSlice + 8);
        const std::uint64_t chosen = qoa::Slice(stream, kFirstSlice);
        const auto way = std::find_if(ways.begin(), ways.end(), [&](const QoaWay& w) { return w.bits == chosen; });
        ASSERT_NE(way, ways.end()) << std::hex << chosen << " is none of the ways";
        EXPECT_TRUE(way->open);
        EXPECT_EQ(way->error, least) << "the best way has " << least;
    }
    // The cases still reach the hold way where nothing else is as good.
    EXPECT_GT(holdAloneBest, 500);
}

// A start where only the way that holds the weights keeps the predictions
// within 32 bits. The history is -32768, 32767, 32767, 1 and the weights
// 32767, 32767, 0, 32767: the first prediction is 0. After a sample decoded
// as d with the weights held, the next sum is 32767 x 32767 x 2 + 32767 x d,
// within 32 bits only for d of at most 4; the hold decodes 1. Every other way
// of a sample of 7 or more codes a residual of 5 or more (the nearest, or
// further), or one of 16 or more, whose sixteenth moves the weights on the
// side of the history (all of it positive but the first, whose weight's
// product cancels the second's move) and the sum further still. With a second
// sample the hold predicts 262131 and clamps to 32767; after it the sum is
// 32767 x 32767 x 2 + 32767 once more.
TEST(QoaEncoder, HoldsTheWeightsWhereEveryOtherWayWouldOverflow) {
    QoaEncoder::Predictor start{};
    const std::int16_t history[4] = {-32768, 32767, 32767, 1};
    const std::int32_t weights[4] = {32767, 32767, 0, 32767};
    std::copy(history, history + 4, start.history);
    std::copy(weights, weights + 4, start.weights);
    qoa::Lms lms{};
    std::copy(history, history + 4, lms.history);
    std::copy(weights, weights + 4, lms.weights);
    ASSERT_EQ(qoa::Predict(lms), 0);

    const struct {
        std::vector<int> samples;
        std::vector<int> decoded;
    } cases[] = {
        // The next prediction of every other way would overflow.
        {{7}, {1}},
        {{1000}, {1}},
        // Every other way's second prediction would overflow.
        {{7, 7}, {1, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.samples));
        const std::vector<QoaWay> ways = EveryWay(lms, c.samples);
        ASSERT_TRUE(ways.back().open);
        EXPECT_EQ(std::count_if(ways.begin(), ways.end(), [](const QoaWay& w) { return w.open; }), 1);

        std::vector<unsigned char> stream;
        ASSERT_NO_THROW(stream = EncodeOneSlice(c.samples, start));
        ASSERT_EQ(stream.size(), kFirstSlice + 8);
        // The header holds the start as it is, then the hold: scale factor 1, every code 0.
        const qoa::Lms written = qoa::FrameState(stream, 8);
        EXPECT_TRUE(std::equal(written.history, written.history + 4, lms.history) &&
                    std::equal(written.weights, written.weights + 4, lms.weights));
        EXPECT_EQ(qoa::Slice(stream, kFirstSlice), 0u);
        const std::vector<std::vector<int>> frames = qoa::DecodeFrames(stream);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.decoded);
    }
}

}  // namespace
}  // namespace quendrel
