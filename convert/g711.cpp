#include "convert/g711.h"

namespace quendrel {
namespace {

// The segment of a magnitude: the first whose end is not below it, 8 if none.
int Segment(int magnitude, const int (&ends)[8]) {
    for (int segment = 0; segment < 8; ++segment) {
        if (magnitude <= ends[segment]) return segment;
    }
    return 8;
}

constexpr int kULawEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kALawEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kULawClip = 8159;  // the largest 14-bit magnitude before the bias
constexpr int kULawBias = 0x21;  // 0x84 on the 16-bit scale

}  // namespace

std::uint8_t LinearToULaw(std::int16_t sample) {
    int value = sample >> 2;  // 14 bits, rounded down as an arithmetic shift does
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kULawClip) value = kULawClip;
    value += kULawBias;
    const int segment = Segment(value, kULawEnds);
    if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    return static_cast<std::uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0x0F)) ^ mask);
}

std::uint8_t LinearToALaw(std::int16_t sample) {
    int value = sample >> 3;  // 13 bits
    int mask = 0xD5;
    if (value < 0) {
        value = -value - 1;
        mask = 0x55;
    }
    const int segment = Segment(value, kALawEnds);
    if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    const int quantized = segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return static_cast<std::uint8_t>(((segment << 4) | quantized) ^ mask);
}

}  // namespace quendrel
