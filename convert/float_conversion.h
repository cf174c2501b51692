#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/resampler.h"
#include "convert/sound_file_reader.h"

namespace quendrel {

// The part of a conversion done in floating point: a decoded sound mixed down
// to mono (the mean of its channels) or a mono one doubled, and resampled,
// before any quantisation. The firmware's conversion encodes what it gives;
// the web page measures its previews against it.
class FloatConversion {
public:
    // `reader` must outlive this; `outChannels` is 1, 2 (from 1 or 2) or the
    // reader's own count. Raises std::runtime_error when the resampler
    // cannot be set up.
    FloatConversion(SoundFileReader& reader, unsigned outChannels, unsigned outRate);
    ~FloatConversion();

    // Whether samples come out between the input's steps (mixed or resampled).
    bool MovesSamples() const { return mixing_ || resampler_ != nullptr; }

    // Reads the whole sound, handing each block of interleaved samples at
    // `outRate` with `outChannels` channels to `sink`, in order. Returns
    // libsndfile's reason when decoding failed on the way; empty otherwise.
    std::string Run(const std::function<void(const std::vector<double>&)>& sink);

private:
    SoundFileReader& reader_;
    unsigned outChannels_;
    bool mixing_;
    std::unique_ptr<Resampler> resampler_;
};

}  // namespace quendrel
