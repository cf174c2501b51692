#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/header/sound.h"

namespace quendrel::cli {

// What the AVR player (include/quendrel/avr_player.h) puts on its pins for a
// sound alone at full volume: a byte a channel at each tick, at the rate its
// begin() makes, then the fade of its last frame; or why it would not play
// the sound (`problem`, in words).
struct AvrOutput {
    std::uint32_t rate = 0;
    std::vector<std::uint8_t> bytes;  // interleaved, as OCR1A and OCR1B take them
    std::string problem;
};

// The clock the player's boards run at.
inline constexpr std::uint32_t kAvrClockHz = 16000000;

// The rate search and the byte of each sample are the player's own rules,
// from its header; IMA ADPCM and QOA are decoded by the firmware's decoders.
AvrOutput ReadAvrOutput(const Sound& sound, std::span<const unsigned char> bytes,
                        std::uint32_t clockHz = kAvrClockHz);

}  // namespace quendrel::cli
