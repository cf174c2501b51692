/*
 * Carries Win32 error codes as system errors and turns them into UTF-8 reasons and the file
 * layer's causes. Last and LastOfStream pick up a code right after a failed call; Reason and Cause
 * then work from the stored code alone.
 */
#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/files/file_error.h"

namespace quendrel {

SystemError SystemError::Last() { return SystemError(GetLastError()); }

SystemError SystemError::LastOfStream() {
    // The C runtime keeps the Win32 code behind a failed stream call here. A 0 would read as
    // success, so a general write fault replaces it.
    const unsigned long code = _doserrno;
    return SystemError(code != 0 ? code : ERROR_WRITE_FAULT);
}

// The text is taken without inserts, since an argument array would be read
// for every placeholder the text has, and a text may have more than one.
std::string SystemError::Reason(std::string_view file) const {
    // A message that does not fit makes FormatMessageW return 0, which ends in the numeric text
    // below.
    wchar_t wide[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code_, 0,
                                        wide, sizeof wide / sizeof wide[0], nullptr);
    std::string text;
    if (length > 0) {
        // The first call only measures. With the length given explicitly, no terminating null is
        // counted or written.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
    }
    const std::string placeholder = "%1";
    // The search resumes behind the inserted name, so a file called "a%1" is not expanded again,
    // which would never end.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + file.size())) {
        text.replace(at, placeholder.size(), file);
    }
    // System messages usually end in a full stop and CR LF, which would break up a sentence this
    // text is put into.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code_) : text;
}

FileErrorCause SystemError::Cause() const {
    switch (code_) {
        case ERROR_ACCESS_DENIED: return FileErrorCause::AccessDenied;
        case ERROR_SHARING_VIOLATION: return FileErrorCause::SharingViolation;
        case ERROR_LOCK_VIOLATION: return FileErrorCause::LockViolation;
        case ERROR_HANDLE_EOF: return FileErrorCause::EndOfFile;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_SEEK:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_GEN_FAILURE: return FileErrorCause::HardwareIO;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return FileErrorCause::DiskFull;
        default: return FileErrorCause::Generic;
    }
}

}  // namespace quendrel
