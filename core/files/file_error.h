#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quendrel {

// The causes the file layer tells apart. Each has its own sentence.
enum class FileErrorCause {
    Generic,
    AccessDenied,
    SharingViolation,
    LockViolation,
    HardwareIO,
    EndOfFile,
    DiskFull,
};

// Raised by the file layer when a read, write or close fails after the file
// was opened. what() is the full report: the cause's sentence with the file's
// full path, UTF-8.
class FileError : public std::runtime_error {
public:
    FileError(FileErrorCause cause, const std::filesystem::path& path);

    FileErrorCause cause() const { return cause_; }

private:
    FileErrorCause cause_;
};

// The sentence for a cause, with "%1" standing for the file's path.
const char* FileErrorSentence(FileErrorCause cause);

}  // namespace quendrel
