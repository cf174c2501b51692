/*
 * Streams interleaved doubles through one soxr handle and appends the converted frames to the
 * caller's vector. Process and Flush share Run, where a null sample pointer tells soxr that the
 * input has ended. The handle keeps its filter history between calls, so a sound may come in
 * pieces, with Flush after the last.
 */
#include "convert/resampler.h"

#include "convert/audio_libraries.h"


#include <stdexcept>
#include <string>

namespace quendrel {
namespace {

constexpr std::size_t kOutputFrames = 8192;

}  // namespace

struct Resampler::State {
    explicit State(soxr_t soxr) : soxr(soxr) {}
    ~State() { LoadedSoxr().destroy(soxr); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    soxr_t soxr;
};

Resampler::Resampler(double inputRate, double outputRate, unsigned channels) : channels_(channels) {
    const Soxr& library = LoadedSoxr();
    const soxr_io_spec_t io = library.ioSpec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = library.qualitySpec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = library.runtimeSpec(0);  // as many threads as it sees fit
    soxr_error_t error = nullptr;
    soxr_t soxr = library.create(inputRate, outputRate, channels, &error, &io, &quality, &runtime);
    if (error != nullptr) throw std::runtime_error(std::string("cannot resample: ") + error);
    // Wrapped only after the error check, so State's destructor is never handed the result of a
    // failed create.
    state_ = std::make_unique<State>(soxr);
}

Resampler::~Resampler() = default;

void Resampler::Run(const double* samples, std::size_t frames, std::vector<double>& out) {
    // Each call either takes input or gives output; when it does neither, the
    // input is taken and the output drained.
    for (;;) {
        const std::size_t start = out.size();
        // Makes room for a whole block, cut back below to what soxr gave, before the error check,
        // so that a throw leaves no unwritten tail in `out`.
        out.resize(start + kOutputFrames * channels_);
        std::size_t taken = 0, given = 0;
        const soxr_error_t error =
            LoadedSoxr().process(state_->soxr, samples, frames, samples ? &taken : nullptr, out.data() + start,
                         kOutputFrames, &given);
        out.resize(start + given * channels_);
        if (error != nullptr) throw std::runtime_error(std::string("cannot resample: ") + error);
        if (samples) {
            samples += taken * channels_;
            frames -= taken;
            // A full block may mean more output is waiting, so spent input alone does not end the
            // loop.
            if ((frames == 0 && given < kOutputFrames) || (taken == 0 && given == 0)) return;
        } else if (given == 0) {
            return;
        }
    }
}

void Resampler::Process(const double* samples, std::size_t frames, std::vector<double>& out) {
    // An empty piece must not reach Run: with a null pointer it would end the stream.
    if (frames > 0) Run(samples, frames, out);
}

void Resampler::Flush(std::vector<double>& out) { Run(nullptr, 0, out); }

}  // namespace quendrel
