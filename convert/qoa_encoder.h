#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <quendrel/qoa.h>

namespace quendrel {

// QOA ("Quite OK Audio") as its format description gives it, all big-endian:
// "qoaf" and the samples per channel; then frames of up to 256 slices of 20
// samples per channel, each with an 8-byte header (channels, 24-bit sample
// rate, samples per channel in the frame, the frame's bytes), each channel's
// LMS predictor (4 history samples, 4 weights, 16 bits each), and the slices,
// channel after channel, each 64 bits: a 4-bit scale factor and 20 3-bit
// residuals. The last slice may be short, its unused residuals zero.
inline constexpr std::uint32_t kQoaSliceSamples = 20;
inline constexpr std::uint32_t kQoaFrameSlices = 256;
inline constexpr std::uint32_t kQoaFrameSamples = kQoaSliceSamples * kQoaFrameSlices;  // 5120 per channel

// The bytes of a frame of `samples` per channel.
inline std::uint32_t QoaFrameBytes(unsigned channels, std::uint32_t samples) {
    const std::uint32_t slices = (samples + kQoaSliceSamples - 1) / kQoaSliceSamples;
    return 8 + 16 * channels + 8 * slices * channels;
}

// Encodes 16-bit samples as one QOA stream. For each slice it tries every
// scale factor, choosing every residual as the one whose decoded sample
// comes nearest, with the predictor run as the decoder runs it, and keeps the
// scale factor of least error; predictors whose weights grow large are
// penalised, as they would overflow a decoder's 16-bit state. A way whose
// prediction would overflow 32 bits, which every decoder takes for damage, is
// never chosen: a sound that leaves a slice no other way (loud square waves
// can) is refused with std::runtime_error rather than written damaged.
class QoaEncoder {
public:
    // The decoder's own predictor state (quendrel/qoa.h).
    using Predictor = quendrel_qoa__channel;

    // `frames`: the frames the stream will hold, which its header gives first.
    // `start`: each channel's predictor before the first frame; the usual
    // start when empty.
    QoaEncoder(unsigned channels, std::uint32_t rate, std::uint32_t frames, std::span<const Predictor> start = {});

    // Takes interleaved samples; appends the stream's header and every frame
    // they complete.
    void Encode(std::span<const std::int16_t> samples, std::vector<unsigned char>& out);
    // Appends the last, short frame, if any.
    void Finish(std::vector<unsigned char>& out);

private:
    void EncodeFrame(const std::int16_t* samples, std::uint32_t frames, std::vector<unsigned char>& out);

    unsigned channels_;
    std::uint32_t rate_;
    std::uint32_t frames_;
    bool headerWritten_ = false;
    std::vector<std::int16_t> pending_;
    std::vector<Predictor> predictors_;
};

}  // namespace quendrel
