#include "convert_files.h"

#include <string>
#include <string_view>

#include "file_error.h"
#include "messages.h"
#include "open_wave_file.h"
#include "save_hex_file.h"

namespace quendrel::cli {
namespace {

void Print(std::string_view text, std::FILE* stream) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// WAVs written to a pipe carry a placeholder size; say what the way out is.
std::string ShortDataHint(const std::filesystem::path& file) {
    const std::string name = Utf8(file);
    return "quendrel-cli: " + name +
           ": the data chunk's size field claims more bytes than the file holds, as in WAVs written to a pipe; "
           "if the sound is complete, pass --allow-short, or re-save the file (for example: sox '" +
           name + "' fixed.wav)\n";
}

// One file through both steps. The header starts from zero for every file,
// as for a dialog that has just opened. A build script must never get a
// header from a file that did not open as a wave file, so the export runs
// only after "Success to open file!".
bool ConvertFile(const std::filesystem::path& file, const ConvertOptions& options, ProgressDisplay& progress,
                 std::FILE* out, std::FILE* errors) {
    WaveHeader header{};
    const OpenOutcome opened = ReadWaveHeader(file, header);
    if (opened != OpenOutcome::Opened) {
        // An empty FILE opens nothing and has no open message of its own.
        Print(opened == OpenOutcome::NothingSelected ? message::kSelectFirst : OpenOutcomeMessage(opened), out);
        return false;
    }
    Print(OpenOutcomeMessage(opened), out);
    const SaveOutcome saved = SaveHexFile(file, header, progress);
    Print(SaveOutcomeMessage(saved), out);
    if (saved.kind == SaveOutcome::Kind::DataEndsEarly) {
        if (options.allowShort) return true;
        Print(ShortDataHint(file), errors);
    }
    return saved.kind == SaveOutcome::Kind::Saved;
}

}  // namespace

bool ConvertFiles(const std::vector<std::filesystem::path>& files, const ConvertOptions& options,
                  ProgressDisplay& progress, std::FILE* out, std::FILE* errors) {
    bool allSaved = true;
    for (const std::filesystem::path& file : files) {
        try {
            allSaved = ConvertFile(file, options, progress, out, errors) && allSaved;
        } catch (const FileError& error) {
            Print(std::string(error.what()) + "\n", errors);
            allSaved = false;
        }
    }
    return allSaved;
}

}  // namespace quendrel::cli
