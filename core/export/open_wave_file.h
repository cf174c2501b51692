#pragma once

#include <filesystem>
#include <string_view>

#include "core/files/byte_source.h"
#include "core/wave/wave_header.h"

namespace quendrel {

enum class OpenOutcome {
    NothingSelected,  // empty path: no message
    OpenFailed,
    NotWave,
    Opened,
};

// The open step: reads the first 44 bytes of `path` into `header`. When the
// file opens, `header` is overwritten whole; bytes past the end of a shorter
// file are zero, and such a file is not a wave file. When it cannot be opened
// `header` is left as it was. A read error raises FileError and leaves
// `header` as it was.
OpenOutcome ReadWaveHeader(const std::filesystem::path& path, WaveHeader& header);

// The same from an opened source: Opened or NotWave.
OpenOutcome ReadWaveHeader(ByteSource& source, WaveHeader& header);

// The message the user is shown; empty for NothingSelected.
std::string_view OpenOutcomeMessage(OpenOutcome outcome);

}  // namespace quendrel
