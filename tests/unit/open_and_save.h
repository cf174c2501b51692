#pragma once

#include <filesystem>
#include <string>

#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"
#include "recording_progress.h"

namespace quendrel::test {

struct Export {
    std::string message;
    std::string progress;
};

// What the two buttons do: the open step, then the export step.
inline Export OpenAndSave(const std::filesystem::path& file) {
    WaveHeader header{};
    ReadWaveHeader(file, header);
    RecordingProgress progress;
    const SaveOutcome outcome = SaveHexFile(file, header, progress);
    return {SaveOutcomeMessage(outcome), progress.events()};
}

}  // namespace quendrel::test
