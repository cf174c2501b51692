/*
 * Builds the command line's messages as strings and writes them to a stream. Problem gives a
 * message its frame of program name, file and line end; CannotOpen and CannotWrite return only the
 * reason that a caller puts into it.
 */
#include "cli/printing.h"

namespace quendrel::cli {

void Print(std::string_view text, std::FILE* stream) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushed each time, so that buffered text does not appear after something written later
    // through another stream.
    std::fflush(stream);
}

std::string Utf8(const std::filesystem::path& path) {
    // UTF-8 on every platform, but in char8_t units, which have to be copied into a plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Problem(const std::filesystem::path& file, std::string_view problem) {
    return "quendrel-cli: " + Utf8(file) + ": " + std::string(problem) + "\n";
}

std::string CannotOpen(const SystemError& why) { return "cannot be opened: " + why.Reason(); }

std::string CannotWrite(const SystemError& why) { return "cannot be written: " + why.Reason(); }

std::string ShortDataWaysOut(const std::filesystem::path& file) {
    return "if the sound is complete, pass --allow-short, or re-save the file (for example: sox \"" + Utf8(file) +
           "\" fixed.wav)";
}

std::string ShortDataHint(const std::filesystem::path& file) {
    return Problem(file, "the data chunk's size field claims more bytes than the file holds, as in WAVs written to a "
                         "pipe; " + ShortDataWaysOut(file));
}

}  // namespace quendrel::cli
