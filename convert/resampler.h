#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quendrel {

// A streaming change of sample rate by libsoxr with its very-high-quality
// recipe: interleaved frames of doubles in and out.
class Resampler {
public:
    // Raises std::runtime_error with libsoxr's reason when it cannot be set up.
    Resampler(double inputRate, double outputRate, unsigned channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Takes `frames` frames, appends whatever output is ready to `out`.
    void Process(const double* samples, std::size_t frames, std::vector<double>& out);
    // Appends the rest of the output, once the input has ended.
    void Flush(std::vector<double>& out);

private:
    void Run(const double* samples, std::size_t frames, std::vector<double>& out);

    struct State;
    std::unique_ptr<State> state_;
    unsigned channels_;
};

}  // namespace quendrel
