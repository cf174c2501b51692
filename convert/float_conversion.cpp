/*
 * Pulls a decoded sound through in blocks of interleaved doubles: read, averaged to mono if asked,
 * resampled if the rates differ, doubled if asked, then handed to the sink. Mixing comes before
 * the resampler and doubling after it, so that in both cases it works on one channel. The buffers
 * are reused from block to block, so a sink must copy what it wants to keep.
 */
#include "convert/float_conversion.h"

namespace quendrel {
namespace {

constexpr std::size_t kBlockFrames = 4096;

// Mean of each frame's channels.
void MixToMono(const double* frames, std::size_t count, unsigned channels, std::vector<double>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0;
        for (unsigned c = 0; c < channels; ++c) sum += frames[i * channels + c];
        out[i] = sum / static_cast<double>(channels);
    }
}

void DuplicateMono(const std::vector<double>& mono, std::vector<double>& out) {
    out.resize(mono.size() * 2);
    // Interleaved: {a, b} becomes {a, a, b, b}.
    for (std::size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = mono[i];
}

}  // namespace

FloatConversion::FloatConversion(SoundFileReader& reader, unsigned outChannels, unsigned outRate)
    : reader_(reader), outChannels_(outChannels), mixing_(outChannels == 1 && reader.channels() > 1) {
    // At equal rates resampler_ stays null, which Run and MovesSamples both test.
    if (outRate != reader.rate()) {
        resampler_ = std::make_unique<Resampler>(reader.rate(), outRate, mixing_ ? 1 : reader.channels());
    }
}

FloatConversion::~FloatConversion() = default;

std::string FloatConversion::Run(const std::function<void(const std::vector<double>&)>& sink) {
    const unsigned inChannels = reader_.channels();
    const unsigned workChannels = mixing_ ? 1 : inChannels;  // what the resampler sees
    std::vector<double> input(kBlockFrames * inChannels), mixed, resampled, doubled;
    const auto emit = [&](const std::vector<double>& samples) {
        // Mixing implies one output channel, so this case is a mono input only.
        if (outChannels_ == 2 && workChannels == 1) {
            DuplicateMono(samples, doubled);
            sink(doubled);
        } else {
            sink(samples);
        }
    };
    for (;;) {
        const std::size_t frames = reader_.Read(input.data(), kBlockFrames);
        if (frames == 0) break;
        const double* work = input.data();
        if (mixing_) {
            MixToMono(input.data(), frames, inChannels, mixed);
            work = mixed.data();
        }
        resampled.clear();
        if (resampler_) {
            resampler_->Process(work, frames, resampled);
        } else {
            // Counts samples, not frames: 4096 stereo frames copy 8192 values.
            resampled.assign(work, work + frames * workChannels);
        }
        emit(resampled);
    }
    // A corrupt stream must not pass for a short sound.
    if (std::string error = reader_.ReadError(); !error.empty()) return error;
    // The resampler's filter holds frames back; without the flush the sound would lose its end.
    if (resampler_) {
        resampled.clear();
        resampler_->Flush(resampled);
        emit(resampled);
    }
    return {};
}

}  // namespace quendrel
