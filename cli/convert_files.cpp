#include "cli/convert_files.h"

#include <memory>
#include <string>
#include <string_view>

#include "cli/output_choice.h"
#include "cli/printing.h"
#include "core/export/messages.h"
#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"
#include "core/files/file_error.h"
#include "core/files/input_file.h"

namespace quendrel::cli {
namespace {

// One file through both steps. The header starts from zero for every file,
// as for a dialog that has just opened. A build script must never get a
// header from a file that did not open as a wave file, so the export runs
// only after "Success to open file!".
bool ConvertFile(const CommandLine& line, const std::filesystem::path& file, ProgressDisplay& progress,
                 std::FILE* messages, std::FILE* errors) {
    WaveHeader header{};
    const OpenOutcome opened = ReadWaveHeader(file, header);
    if (opened != OpenOutcome::Opened) {
        // An empty FILE opens nothing and has no open message of its own.
        Print(opened == OpenOutcome::NothingSelected ? message::kSelectFirst : OpenOutcomeMessage(opened), messages);
        return false;
    }
    Print(OpenOutcomeMessage(opened), messages);
    SaveOutcome saved{SaveOutcome::Kind::NothingSelected};
    if (const auto source = InputFile::Open(file)) {
        const ChosenOutput chosen = ChooseOutput(line, file);
        saved = SaveHexFile(*source, *chosen.output, header, progress, line.name.value_or("audio_data"));
    }
    Print(SaveOutcomeMessage(saved), messages);
    if (saved.kind == SaveOutcome::Kind::DataEndsEarly) {
        if (line.allowShort) return true;
        Print(ShortDataHint(file), errors);
    }
    return saved.kind == SaveOutcome::Kind::Saved;
}

}  // namespace

bool ConvertFiles(const CommandLine& line, ProgressDisplay& progress, std::FILE* messages, std::FILE* errors) {
    bool allSaved = true;
    for (const std::filesystem::path& file : line.files) {
        try {
            allSaved = ConvertFile(line, file, progress, messages, errors) && allSaved;
        } catch (const std::exception& error) {
            Print(std::string(error.what()) + "\n", errors);
            allSaved = false;
        }
    }
    return allSaved;
}

}  // namespace quendrel::cli
