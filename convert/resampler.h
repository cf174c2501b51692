#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quendrel {

// A streaming change of sample rate by libsoxr with its very-high-quality
// recipe: interleaved float frames in, interleaved float frames out.
class Resampler {
public:
    // Raises std::runtime_error with libsoxr's reason when it cannot be set up.
    Resampler(double inputRate, double outputRate, unsigned channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Takes `frames` frames, appends whatever output is ready to `out`.
    void Process(const float* samples, std::size_t frames, std::vector<float>& out);
    // Appends the rest of the output, once the input has ended.
    void Flush(std::vector<float>& out);

private:
    void Run(const float* samples, std::size_t frames, std::vector<float>& out);

    struct State;
    std::unique_ptr<State> state_;
    unsigned channels_;
};

}  // namespace quendrel
