#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/files/byte_source.h"
#include "core/header/header_format.h"
#include "core/header/sound.h"

namespace quendrel {

// What a firmware header needs of one input: its format and the bytes of its
// array, found by walking its chunks (never the first 44 bytes, never the
// marker scan).
struct FirmwareSoundRead {
    std::optional<Sound> sound;  // name and fileName left for the caller
    std::uint64_t firstByte = 0;  // where the array's bytes start in the input
    std::uint64_t samplesOffset = 0;  // where the samples start in it, also when the array is the whole file
    std::string problem;          // when there is no sound: why, in words
    // The data chunk's size field and the sample bytes there are, when the
    // file ends first: a problem unless short data is allowed.
    std::optional<std::uint32_t> claimed;
    std::uint64_t held = 0;
};

// `allowShort`: a data chunk that ends before its size field says is taken
// as far as it goes; otherwise there is no sound.
FirmwareSoundRead ReadFirmwareSound(ByteSource& source, const HeaderFormat& format, bool allowShort);

}  // namespace quendrel
