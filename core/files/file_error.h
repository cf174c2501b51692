#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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

// An error as the system reported it: errno on POSIX, GetLastError() on
// Windows. The one place that says what such a code means, in each of the
// ways the program reports it (system_error_posix.cpp, _win32.cpp).
class SystemError {
public:
#ifdef _WIN32
    using Code = unsigned long;  // a DWORD
#else
    using Code = int;
#endif
    explicit SystemError(Code code) : code_(code) {}

    // What the calling thread's last failed system call left. Take it at once:
    // any call in between may change it.
    static SystemError Last();
    // What the C library's last failed stream call left: errno on POSIX, on
    // Windows the Win32 error it keeps beside errno.
    static SystemError LastOfStream();

    Code code() const { return code_; }

    // The system's own words, one line without a final full stop ("No space
    // left on device"); a placeholder for a file in them ("%1 is not a valid
    // Win32 application") takes `file`. Never empty.
    std::string Reason(std::string_view file = {}) const;

    // The sentence a failed read, seek or size reports.
    FileErrorCause Cause() const;

private:
    Code code_;
};

// Raised by the file layer when a read, write or close fails after the file
// was opened. what() is the full report: the cause's sentence with the file's
// full path, UTF-8.
class FileError : public std::runtime_error {
public:
    FileError(FileErrorCause cause, const std::filesystem::path& path);

    FileErrorCause cause() const { return cause_; }

protected:
    // A report of the caller's own, for a failure that names no file.
    FileError(FileErrorCause cause, const std::string& report) : std::runtime_error(report), cause_(cause) {}

private:
    FileErrorCause cause_;
};

// The sentence for a cause, with "%1" standing for the file's path.
const char* FileErrorSentence(FileErrorCause cause);

}  // namespace quendrel
