#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/header/sound.h"

namespace quendrel::cli {

// The 16-bit samples, interleaved, that a decoder on the chip gets from a
// sound's stored samples, or why there are none (`problem`, in words).
struct ChipSamples {
    std::vector<std::int16_t> samples;
    std::string problem;
};

// `bytes` are the sound's samples (its data chunk, also under --whole-file).
// PCM as a player takes it to 16 bits: u8 as (u8 - 128) * 256, s16 as it is,
// s24 and s32 by their top 16 bits; f32 clipped to -1..1 and scaled by 32767,
// rounded to the nearest; G.711 expanded by the AVR player's rules; IMA ADPCM
// and QOA by the firmware's own decoders. Other encodings have none.
ChipSamples ReadChipSamples(const Sound& sound, std::span<const unsigned char> bytes);

}  // namespace quendrel::cli
