#include "convert_files.h"

#include <memory>
#include <string>
#include <string_view>

#include "file_error.h"
#include "file_target.h"
#include "input_file.h"
#include "messages.h"
#include "open_wave_file.h"
#include "printing.h"
#include "save_hex_file.h"
#include "standard_output.h"

namespace quendrel::cli {
namespace {

std::unique_ptr<OutputTarget> TargetFor(const CommandLine& line, const std::filesystem::path& file) {
    if (line.ToStandardOutput()) return std::make_unique<StandardOutputTarget>();
    return std::make_unique<FileTarget>(line.output ? *line.output : OutputPathFor(file));
}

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
        const auto target = TargetFor(line, file);
        saved = SaveHexFile(*source, *target, header, progress, line.name.value_or("audio_data"));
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
