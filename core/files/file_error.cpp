/*
 * Builds the text of a FileError: the cause picks a sentence, and the file's full path takes the
 * place of its "%1". The finished text goes to std::runtime_error, while the cause is kept beside
 * it for callers that branch on it.
 */
#include "core/files/file_error.h"

#include <system_error>

namespace quendrel {
namespace {

std::string Utf8(const std::filesystem::path& path) {
    // u8string() yields char8_t, which what() cannot carry, so the bytes are copied unchanged into
    // a plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string FullPath(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(path, ignored);
    // absolute() gives an empty path when it fails; the path as given is then reported instead.
    return Utf8(full.empty() ? path : full);
}

std::string Report(FileErrorCause cause, const std::filesystem::path& path) {
    std::string text = FileErrorSentence(cause);
    const std::size_t slot = text.find("%1");
    // Relies on every sentence holding "%1": without it `slot` would be npos and replace would
    // throw std::out_of_range.
    text.replace(slot, 2, FullPath(path));
    return text;
}

}  // namespace

FileError::FileError(FileErrorCause cause, const std::filesystem::path& path)
    : std::runtime_error(Report(cause, path)), cause_(cause) {}

const char* FileErrorSentence(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::AccessDenied: return "Access to %1 was denied.";
        case FileErrorCause::SharingViolation: return "A sharing violation occurred while accessing %1.";
        case FileErrorCause::LockViolation: return "A locking violation occurred while accessing %1.";
        case FileErrorCause::HardwareIO: return "A hardware I/O error was reported while accessing %1.";
        case FileErrorCause::EndOfFile: return "An attempt was made to access %1 past its end.";
        case FileErrorCause::DiskFull: return "Disk full while accessing %1.";
        case FileErrorCause::Generic: break;
    }
    return "An unexpected error occurred while accessing %1.";
}

}  // namespace quendrel
