#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/conversion_request.h"
#include "convert/tpdf_dither.h"

namespace quendrel {

// What a sample format is in a WAV file.
struct SampleLayout {
    std::uint16_t formatTag;      // 1 PCM, 3 IEEE float, 6 A-law, 7 u-law, 0x11 IMA ADPCM, kFormatQoa
    std::uint16_t bitsPerSample;  // in the file
    std::uint16_t bytesPerSample; // 0 for the codecs
    std::uint16_t quantizedBits;  // the linear resolution samples are rounded to: 0 for float
};
SampleLayout LayoutOf(SampleFormat format);

// Turns samples at full scale +-1 into the bytes of a sample format (not a
// codec's: for those, into 16-bit samples): rounded
// to the nearest step (halves up), after TPDF dither if asked for, and held
// to the format's range; each sample held there counts as clipped.
class SampleEncoder {
public:
    SampleEncoder(SampleFormat format, bool dither) : format_(IsCodec(format) ? SampleFormat::S16 : format), dither_(dither) {}

    void Encode(std::span<const double> samples, std::vector<unsigned char>& out);
    std::uint64_t clipped() const { return clipped_; }

private:
    std::int32_t Quantize(double sample, int bits);

    SampleFormat format_;
    bool dither_;
    TpdfDither noise_;
    std::uint64_t clipped_ = 0;
};

}  // namespace quendrel
