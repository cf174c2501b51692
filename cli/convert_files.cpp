#include "convert_files.h"

#include <string_view>

#include "file_error.h"
#include "open_wave_file.h"
#include "save_hex_file.h"

namespace quendrel::cli {
namespace {

void Print(std::string_view text, std::FILE* stream) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// One file through both steps. The header starts from zero for every file,
// as for a dialog that has just opened.
bool ConvertFile(const std::filesystem::path& file, ProgressDisplay& progress, std::FILE* out) {
    WaveHeader header{};
    Print(OpenOutcomeMessage(ReadWaveHeader(file, header)), out);
    const SaveOutcome saved = SaveHexFile(file, header, progress);
    Print(SaveOutcomeMessage(saved), out);
    return saved.kind == SaveOutcome::Kind::Saved;
}

}  // namespace

bool ConvertFiles(const std::vector<std::filesystem::path>& files, ProgressDisplay& progress, std::FILE* out,
                  std::FILE* errors) {
    bool allSaved = true;
    for (const std::filesystem::path& file : files) {
        try {
            allSaved = ConvertFile(file, progress, out) && allSaved;
        } catch (const FileError& error) {
            Print(std::string(error.what()) + "\n", errors);
            allSaved = false;
        }
    }
    return allSaved;
}

}  // namespace quendrel::cli
