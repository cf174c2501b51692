#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/files/byte_source.h"
#include "core/files/output.h"
#include "core/header/progress_display.h"
#include "core/wave/wave_header.h"

namespace quendrel {

struct SaveOutcome {
    enum class Kind { NothingSelected, NoDataChunk, CreateFailed, Saved, DataEndsEarly };
    Kind kind;
    std::uint64_t saved = 0;     // bytes written as entries
    std::uint32_t expected = 0;  // the data chunk's size field
};

// The export step: writes `input` + ".h" from the header remembered at
// selection time and the sample bytes found in the file. The output replaces
// an earlier file of that name only when it is complete. Raises FileError for
// a failed read (with the input's path) or a failed write, close or replace
// (DiskFull, with the output's path); `progress` is hidden before it unwinds.
SaveOutcome SaveHexFile(const std::filesystem::path& input, const WaveHeader& header, ProgressDisplay& progress);

// The same from an opened input into any output, with the array named
// `arrayName`: what SaveHexFile does once the input is open. The output is
// opened only once the sample data is found, and committed once the text is
// complete. Never yields NothingSelected.
SaveOutcome SaveHexFile(ByteSource& input, Output& output, const WaveHeader& header, ProgressDisplay& progress,
                        std::string_view arrayName = "audio_data");

std::string SaveOutcomeMessage(const SaveOutcome& outcome);

}  // namespace quendrel
