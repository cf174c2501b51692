#pragma once

#include <cstdint>

namespace quendrel {

// G.711 encoding of a 16-bit linear sample: u-law from its top 14 bits,
// A-law from its top 13, as the reference encoder does.
std::uint8_t LinearToULaw(std::int16_t sample);
std::uint8_t LinearToALaw(std::int16_t sample);

}  // namespace quendrel
