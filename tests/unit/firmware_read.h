#pragma once

// A firmware header's reading of a file held in memory, as the CLI reads a
// file from disk: the tests of what it finds give only the bytes.

#include <string_view>

#include "core/export/firmware_sound.h"
#include "core/files/byte_source.h"
#include "wav_fixture.h"

namespace quendrel::test {

inline FirmwareSoundRead ReadFirmwareBytes(std::string_view file, bool wholeFile, bool allowShort) {
    const auto bytes = Vec(file);
    MemorySource source(bytes);
    HeaderFormat format;
    format.style = HeaderFormat::Style::Firmware;
    format.wholeFile = wholeFile;
    return ReadFirmwareSound(source, format, allowShort);
}

}  // namespace quendrel::test
