#include "convert/qoa_encoder.h"

#include <algorithm>

namespace quendrel {
namespace {

// The 16 scale factors, round((s + 1) ^ 2.75). The 8 residuals stand for
// 0.75, 2.5, 4.5 and 7 times the scale factor, each up and down.
constexpr std::array<int, 16> kScaleFactors = {1,   7,   21,  45,  84,   138,  211,  304,
                                               421, 562, 731, 928, 1157, 1419, 1715, 2048};

// A residual's value for a scale factor, rounded half away from zero as the
// format's table is.
constexpr int Dequantized(int scaleFactor, int residual) {
    const int magnitudes[4] = {(3 * scaleFactor + 2) / 4, (5 * scaleFactor + 1) / 2, (9 * scaleFactor + 1) / 2,
                               7 * scaleFactor};
    const int magnitude = magnitudes[residual / 2];
    return residual % 2 == 0 ? magnitude : -magnitude;
}

constexpr std::array<std::array<int, 8>, 16> MakeTable() {
    std::array<std::array<int, 8>, 16> table{};
    for (int s = 0; s < 16; ++s) {
        for (int r = 0; r < 8; ++r) table[s][r] = Dequantized(kScaleFactors[s], r);
    }
    return table;
}
constexpr auto kDequantized = MakeTable();
static_assert(kDequantized[1][0] == 5 && kDequantized[1][2] == 18 && kDequantized[1][4] == 32 &&
              kDequantized[15][7] == -14336);

using Predictor = QoaEncoder::Predictor;

// The decoder's prediction: the history weighted, in 1/8192ths.
int Predict(const Predictor& p) {
    long long sum = 0;
    for (int i = 0; i < 4; ++i) sum += static_cast<long long>(p.history[i]) * p.weights[i];
    return static_cast<int>(sum >> 13);
}

// The decoder's update: each weight a sixteenth of the residual towards the
// sign of its history sample; the sample joins the history.
void Update(Predictor& p, int sample, int residual) {
    const int delta = residual >> 4;
    for (int i = 0; i < 4; ++i) p.weights[i] += p.history[i] < 0 ? -delta : delta;
    p.history = {p.history[1], p.history[2], p.history[3], sample};
}

long long Squared(long long value) { return value * value; }

// A cost on weights grown past what a decoder's 16-bit state holds well:
// the sum of their squares past 2^29 (a typical predictor has about 2^28).
long long WeightPenalty(const Predictor& p) {
    long long sum = 0;
    for (const int w : p.weights) sum += Squared(w);
    const long long excess = (sum >> 16) - (1 << 13);
    return excess > 0 ? Squared(excess) : 0;
}

void Put16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void Put64(std::vector<unsigned char>& out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// Each slice is coded several ways: every residual the nearest to the sample,
// or to a point past it by 1/8, 2/8 or 3/8 of the scale factor. A residual
// that overshoots moves the predictor's weights further, which can pay in
// the samples after; the way of least error wins.
constexpr std::array<int, 4> kLeans = {0, 1, 2, 3};

// The slice of `count` samples (1 to 20, `stride` apart) that decodes with the
// least error, of every scale factor and way; `predictor` is left as the
// decoder leaves it.
std::uint64_t EncodeSlice(const std::int16_t* samples, std::size_t stride, std::uint32_t count,
                          Predictor& predictor, int& lastScale) {
    std::uint64_t best = 0;
    long long bestError = -1;
    Predictor bestPredictor;
    // From the last slice's scale factor, which most often wins: the others
    // then give up as soon as they are worse.
    const int first = lastScale;
    for (int k = 0; k < 16 * static_cast<int>(kLeans.size()); ++k) {
        const int scale = (first + k) % 16;
        const int lean = kLeans[k / 16] * kScaleFactors[scale] / 8;
        const auto& values = kDequantized[scale];
        Predictor p = predictor;
        std::uint64_t slice = static_cast<std::uint64_t>(scale) << 60;
        long long error = 0;
        std::uint32_t i = 0;
        for (; i < count; ++i) {
            const int sample = samples[i * stride];
            const int predicted = Predict(p);
            const int aim = sample + (sample < predicted ? -lean : lean);
            int chosen = 0, decoded = 0;
            long long chosenDistance = -1;
            for (int r = 0; r < 8; ++r) {
                const int value = std::clamp(predicted + values[r], -32768, 32767);
                const long long d = Squared(aim - value);
                if (chosenDistance < 0 || d < chosenDistance) {
                    chosenDistance = d;
                    chosen = r;
                    decoded = value;
                }
            }
            error += Squared(sample - decoded);
            if (bestError >= 0 && error >= bestError) break;
            slice |= static_cast<std::uint64_t>(chosen) << (57 - 3 * i);
            Update(p, decoded, values[chosen]);
        }
        if (i < count) continue;
        error += WeightPenalty(p);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = slice;
            bestPredictor = p;
            lastScale = scale;
        }
    }
    predictor = bestPredictor;
    return best;
}

}  // namespace

QoaEncoder::QoaEncoder(unsigned channels, std::uint32_t rate, std::uint32_t frames)
    : channels_(channels), rate_(rate), frames_(frames), predictors_(channels) {
    // The usual start: the last sample twice, the one before taken away.
    for (Predictor& p : predictors_) p.weights = {0, 0, -(1 << 13), 1 << 14};
}

void QoaEncoder::Encode(std::span<const std::int16_t> samples, std::vector<unsigned char>& out) {
    if (!headerWritten_) {
        out.insert(out.end(), {'q', 'o', 'a', 'f'});
        Put16(out, frames_ >> 16);
        Put16(out, frames_ & 0xFFFF);
        headerWritten_ = true;
    }
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    const std::size_t frameSamples = std::size_t{kQoaFrameSamples} * channels_;
    std::size_t used = 0;
    for (; pending_.size() - used >= frameSamples; used += frameSamples) {
        EncodeFrame(pending_.data() + used, kQoaFrameSamples, out);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void QoaEncoder::Finish(std::vector<unsigned char>& out) {
    Encode({}, out);
    if (!pending_.empty()) EncodeFrame(pending_.data(), static_cast<std::uint32_t>(pending_.size() / channels_), out);
    pending_.clear();
}

void QoaEncoder::EncodeFrame(const std::int16_t* samples, std::uint32_t frames, std::vector<unsigned char>& out) {
    out.push_back(static_cast<unsigned char>(channels_));
    out.push_back(static_cast<unsigned char>(rate_ >> 16));
    Put16(out, rate_ & 0xFFFF);
    Put16(out, frames);
    Put16(out, QoaFrameBytes(channels_, frames));
    for (Predictor& p : predictors_) {
        // The decoder starts the frame from these 16-bit values: so does the
        // encoder, should a weight have outgrown them.
        for (int& h : p.history) h = static_cast<std::int16_t>(h);
        for (int& w : p.weights) w = static_cast<std::int16_t>(w);
        for (const int h : p.history) Put16(out, static_cast<std::uint16_t>(h));
        for (const int w : p.weights) Put16(out, static_cast<std::uint16_t>(w));
    }
    std::vector<int> scales(channels_, 0);
    for (std::uint32_t start = 0; start < frames; start += kQoaSliceSamples) {
        const std::uint32_t count = std::min(kQoaSliceSamples, frames - start);
        for (unsigned c = 0; c < channels_; ++c) {
            Put64(out, EncodeSlice(samples + std::size_t{start} * channels_ + c, channels_, count, predictors_[c],
                                   scales[c]));
        }
    }
}

}  // namespace quendrel
