#pragma once

#include <string>

#include "core/wave/wave_header.h"

namespace quendrel {

// The comment banner that opens every header file: 23 lines listing the
// header's fields, then two empty lines, CR LF line ends, pure ASCII.
std::string FormatBanner(const WaveHeader& header);

}  // namespace quendrel
