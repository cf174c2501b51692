#include "convert/qoa_encoder.h"

#include <algorithm>
#include <stdexcept>

#include <quendrel/qoa.h>

namespace quendrel {
namespace {

// The residuals of each scale factor, by code, and the prediction and update
// below, are the firmware decoder's own functions: what the encoder aims at
// is what every decoder plays.
using ResidualTable = std::array<std::array<std::int16_t, 8>, 16>;

ResidualTable MakeResidualTable() {
    ResidualTable table{};
    for (std::uint8_t scale = 0; scale < 16; ++scale) quendrel_qoa__residuals(scale, table[scale].data());
    return table;
}
const ResidualTable kResiduals = MakeResidualTable();

using Predictor = QoaEncoder::Predictor;

long long Squared(long long value) { return value * value; }

// A cost on weights grown past what a decoder's 16-bit state holds well:
// the sum of their squares past 2^29 (a typical predictor has about 2^28).
long long WeightPenalty(const Predictor& p) {
    long long sum = 0;
    for (const std::int32_t w : p.weights) sum += Squared(w);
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

// The ways a slice is coded: every scale factor with each lean, and last the
// way that holds the weights where they are (scale factor 1, every residual
// +1, a weight step of 0).
constexpr int kHold = 16 * static_cast<int>(kLeans.size());

// The usual start: the last sample twice, the one before taken away.
void StartWeights(Predictor& p) {
    p.weights[0] = p.weights[1] = 0;
    p.weights[2] = -(1 << 13);
    p.weights[3] = 1 << 14;
}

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
    for (int k = 0; k <= kHold; ++k) {
        const int scale = k == kHold ? 0 : (first + k) % 16;
        const auto& values = kResiduals[scale];
        const int lean = k == kHold ? 0 : kLeans[k / 16] * quendrel_qoa__scale_factors[scale] / 8;
        Predictor p = predictor;
        std::uint64_t slice = static_cast<std::uint64_t>(scale) << 60;
        long long error = 0;
        std::uint32_t i = 0;
        for (; i < count; ++i) {
            const int sample = samples[i * stride];
            std::int32_t predicted = 0;
            // A prediction that would overflow is damage to every decoder: never a choice.
            if (quendrel_qoa__predict(&p, &predicted) != 0) break;
            const int aim = sample + (sample < predicted ? -lean : lean);
            int chosen = 0, decoded = 0;
            long long chosenDistance = -1;
            for (int r = 0; r < (k == kHold ? 1 : 8); ++r) {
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
            quendrel_qoa__update(&p, static_cast<std::int16_t>(decoded), values[chosen]);
        }
        if (i < count) continue;
        // A way after which the next prediction would overflow would leave
        // the next slice nothing to code with: never a choice either.
        std::int32_t next = 0;
        if (quendrel_qoa__predict(&p, &next) != 0) continue;
        error += WeightPenalty(p);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = slice;
            bestPredictor = p;
            if (k != kHold) lastScale = scale;
        }
    }
    // Only a sound that drives the weights so far that no way of a slice
    // keeps its predictions within 32 bits: a stream that went on would be
    // damage to every decoder.
    if (bestError < 0) throw std::runtime_error("too loud for QOA's predictor (it would overflow): not coded");
    predictor = bestPredictor;
    return best;
}

}  // namespace

QoaEncoder::QoaEncoder(unsigned channels, std::uint32_t rate, std::uint32_t frames, std::span<const Predictor> start)
    : channels_(channels), rate_(rate), frames_(frames), predictors_(channels) {
    for (Predictor& p : predictors_) StartWeights(p);
    std::copy(start.begin(), start.begin() + std::min<std::size_t>(start.size(), channels), predictors_.begin());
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
        // encoder, should a weight have outgrown them. Cut to 16 bits, weights
        // whose first prediction would overflow start afresh: a frame's header
        // may hold any state.
        for (std::int32_t& w : p.weights) w = static_cast<std::int16_t>(w);
        std::int32_t first = 0;
        if (quendrel_qoa__predict(&p, &first) != 0) StartWeights(p);
        for (const std::int16_t h : p.history) Put16(out, static_cast<std::uint16_t>(h));
        for (const std::int32_t w : p.weights) Put16(out, static_cast<std::uint16_t>(w));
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
