#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "output_target.h"
#include "progress_display.h"
#include "wave_header.h"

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

// The same from an opened input into any target, with the array named
// `arrayName`: what SaveHexFile does once the input is open. Never yields
// NothingSelected.
SaveOutcome SaveHexFile(ByteSource& input, OutputTarget& output, const WaveHeader& header, ProgressDisplay& progress,
                        std::string_view arrayName = "audio_data");

std::filesystem::path OutputPathFor(const std::filesystem::path& input);

std::string SaveOutcomeMessage(const SaveOutcome& outcome);

}  // namespace quendrel
