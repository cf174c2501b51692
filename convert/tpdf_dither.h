#pragma once

#include <cstdint>

namespace quendrel {

// Triangular (TPDF) dither noise of 1 LSB peak: the sum of two uniform values
// in [-0.5, 0.5). The generator is seeded the same way every time, so that a
// conversion writes the same bytes on every run and every machine.
class TpdfDither {
public:
    double Next() { return Uniform() + Uniform(); }

private:
    // xorshift64*: fast, and plenty for noise.
    double Uniform() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t bits = (state_ * 0x2545F4914F6CDD1DULL) >> 11;  // 53 bits
        return static_cast<double>(bits) * (1.0 / 9007199254740992.0) - 0.5;
    }
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace quendrel
