#include "convert/ima_adpcm_encoder.h"

#include <algorithm>
#include <array>
#include <limits>

#include <quendrel/ima_adpcm.h>

namespace quendrel {
namespace {

// A code decodes as the firmware decoder decodes it, by its own function:
// the encoder's model of a decoder cannot drift from the one that plays its
// codes.
constexpr int kLastIndex = QUENDREL_IMA_ADPCM_LAST_STEP_INDEX;

// What a standard decoder holds between codes.
using DecoderState = quendrel_ima_adpcm__channel;

DecoderState Decode(DecoderState state, int code) {
    quendrel_ima_adpcm__decode_code(&state, static_cast<std::uint8_t>(code));
    return state;
}

long long Squared(int error) { return static_cast<long long>(error) * error; }

struct Choice {
    int code;
    long long error;
};

// The code whose decoded sample comes nearest `target`. The difference a code
// adds grows with its magnitude, so the nearest is next to the magnitude a
// plain encoder finds by comparing with the step, its half and its quarter.
Choice Nearest(DecoderState state, int target) {
    const int sign = target < state.sample ? 8 : 0;
    int left = sign ? state.sample - target : target - state.sample;
    int step = quendrel_ima_adpcm__steps[state.index];
    int magnitude = 0;
    for (int bit = 4; bit != 0; bit >>= 1, step >>= 1) {
        if (left >= step) {
            magnitude |= bit;
            left -= step;
        }
    }
    Choice best{sign | magnitude, Squared(target - Decode(state, sign | magnitude).sample)};
    for (const int other : {magnitude - 1, magnitude + 1}) {
        if (other < 0 || other > 7) continue;
        const long long error = Squared(target - Decode(state, sign | other).sample);
        if (error < best.error) best = {sign | other, error};
    }
    return best;
}

// The code for `targets[0]` that leaves the least error over it and the
// next sample (when there is one), the next coded as nearly as it can be.
Choice Lookahead(DecoderState state, const std::int16_t* targets, bool next) {
    const Choice nearest = Nearest(state, targets[0]);
    if (!next) return nearest;
    const int sign = nearest.code & 8, magnitude = nearest.code & 7;
    // The nearest, its neighbours, and the smallest step the other way.
    const int candidates[4] = {nearest.code, magnitude > 0 ? sign | (magnitude - 1) : -1,
                               magnitude < 7 ? sign | (magnitude + 1) : -1, (sign ^ 8)};
    Choice best{-1, 0};
    for (const int code : candidates) {
        if (code < 0) continue;
        const DecoderState after = Decode(state, code);
        const long long error = Squared(targets[0] - after.sample) + Nearest(after, targets[1]).error;
        if (best.code < 0 || error < best.error) best = {code, error};
    }
    return best;
}

// Codes 1.. of one channel's block from `targets` (the header holds
// targets[0]) and a first step index, with lookahead; returns the squared
// error over the first `counted` samples. Past those, the padding aims at
// the last sample as decoded, and `targets` is changed to say so.
long long CodeBlock(std::vector<std::int16_t>& targets, int index, std::size_t counted,
                    std::vector<std::uint8_t>& codes, int& endIndex) {
    DecoderState state{targets[0], static_cast<std::uint8_t>(index)};
    long long error = 0;
    for (std::size_t i = 1; i < targets.size(); ++i) {
        if (i == counted) std::fill(targets.begin() + static_cast<std::ptrdiff_t>(i), targets.end(), state.sample);
        const Choice choice = Lookahead(state, &targets[i], i + 1 < targets.size());
        codes[i] = static_cast<std::uint8_t>(choice.code);
        state = Decode(state, choice.code);
        if (i < counted) error += Squared(targets[i] - state.sample);
    }
    endIndex = state.index;
    return error;
}

// The squared error of plain nearest codes over the block's first samples
// from a first step index: cheap enough to try all 89. It gives up once the
// error passes `bound`.
long long Screen(const std::vector<std::int16_t>& targets, int index, std::size_t samples, long long bound) {
    DecoderState state{targets[0], static_cast<std::uint8_t>(index)};
    long long error = 0;
    for (std::size_t i = 1; i < samples && error <= bound; ++i) {
        const Choice choice = Nearest(state, targets[i]);
        state = Decode(state, choice.code);
        error += choice.error;
    }
    return error;
}

constexpr std::size_t kScreenedSamples = 17;
constexpr std::size_t kScreenedIndices = 2;

}  // namespace

ImaAdpcmEncoder::ImaAdpcmEncoder(unsigned channels, unsigned blockAlign)
    : channels_(channels),
      blockAlign_(blockAlign),
      framesPerBlock_(ImaAdpcmFramesPerBlock(blockAlign, channels)),
      lastIndex_(channels, 0),
      channel_(framesPerBlock_),
      codes_(framesPerBlock_ * channels),
      trial_(framesPerBlock_),
      aims_(framesPerBlock_) {}

void ImaAdpcmEncoder::Encode(std::span<const std::int16_t> samples, std::vector<unsigned char>& out) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    const std::size_t blockSamples = std::size_t{framesPerBlock_} * channels_;
    if (pending_.size() < blockSamples) return;
    std::size_t used = 0;
    for (; pending_.size() - used >= blockSamples; used += blockSamples) {
        EncodeBlock(pending_.data() + used, framesPerBlock_, out);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void ImaAdpcmEncoder::Finish(std::vector<unsigned char>& out) {
    if (pending_.empty()) return;
    EncodeBlock(pending_.data(), pending_.size() / channels_, out);
    pending_.clear();
}

void ImaAdpcmEncoder::EncodeBlock(const std::int16_t* samples, std::size_t frames, std::vector<unsigned char>& out) {
    const std::size_t start = out.size();
    out.resize(start + blockAlign_, 0);
    unsigned char* block = out.data() + start;
    for (unsigned c = 0; c < channels_; ++c) {
        // The block's samples of this channel; past the sound's end, its last
        // sample again, which the padding's codes hold.
        for (std::size_t i = 0; i < framesPerBlock_; ++i) {
            channel_[i] = samples[std::min(i, frames - 1) * channels_ + c];
        }
        // The index the last block ended on, and the best few by a screen
        // of every index over the first samples, each coded in full.
        std::array<std::pair<long long, int>, kLastIndex + 1> screened{};
        const std::size_t screenSamples = std::min<std::size_t>(kScreenedSamples, frames);
        // Only the best kScreenedIndices matter: an index stops being
        // screened once it is worse than the worst of them so far.
        std::array<long long, kScreenedIndices> leaders;
        leaders.fill(std::numeric_limits<long long>::max());
        for (int index = 0; index <= kLastIndex; ++index) {
            const long long error = Screen(channel_, index, screenSamples, leaders.back());
            screened[index] = {error, index};
            if (error < leaders.back()) {
                leaders.back() = error;
                std::sort(leaders.begin(), leaders.end());
            }
        }
        std::partial_sort(screened.begin(), screened.begin() + kScreenedIndices, screened.end());
        std::array<int, kScreenedIndices + 1> tried{};
        tried[0] = lastIndex_[c];
        for (std::size_t k = 0; k < kScreenedIndices; ++k) tried[k + 1] = screened[k].second;

        std::vector<std::uint8_t>& codes = trial_;
        std::uint8_t* best = &codes_[std::size_t{c} * framesPerBlock_];
        long long bestError = -1;
        int bestIndex = 0;
        for (std::size_t k = 0; k < tried.size(); ++k) {
            if (std::find(tried.begin(), tried.begin() + static_cast<std::ptrdiff_t>(k), tried[k]) !=
                tried.begin() + static_cast<std::ptrdiff_t>(k)) {
                continue;
            }
            int endIndex = 0;
            aims_ = channel_;
            const long long error = CodeBlock(aims_, tried[k], frames, codes, endIndex);
            if (bestError < 0 || error < bestError) {
                bestError = error;
                bestIndex = tried[k];
                lastIndex_[c] = static_cast<std::uint8_t>(endIndex);
                std::copy(codes.begin(), codes.end(), best);
            }
        }
        unsigned char* header = block + 4 * c;
        const auto first = static_cast<std::uint16_t>(channel_[0]);
        header[0] = static_cast<unsigned char>(first & 0xFF);
        header[1] = static_cast<unsigned char>(first >> 8);
        header[2] = static_cast<unsigned char>(bestIndex);
        header[3] = 0;
    }
    // After the headers, 4 bytes of each channel in turn: 8 codes, two a
    // byte, the earlier in the low nibble.
    unsigned char* byte = block + 4 * channels_;
    for (std::size_t group = 0; group * 8 + 1 < framesPerBlock_; ++group) {
        for (unsigned c = 0; c < channels_; ++c) {
            const std::uint8_t* codes = &codes_[std::size_t{c} * framesPerBlock_ + 1 + group * 8];
            for (int k = 0; k < 4; ++k) *byte++ = static_cast<unsigned char>(codes[2 * k] | (codes[2 * k + 1] << 4));
        }
    }
}

}  // namespace quendrel
