#pragma once

#include <windows.h>

#include "core/files/file_error.h"

namespace quendrel {

// Sorts a Win32 error code into the causes the file layer reports.
inline FileErrorCause CauseOfWin32Error(DWORD error) {
    switch (error) {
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
        default: return FileErrorCause::Generic;
    }
}

// Owns a file handle; valid means neither null nor INVALID_HANDLE_VALUE.
class ScopedFileHandle {
public:
    explicit ScopedFileHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedFileHandle() { Close(); }
    ScopedFileHandle(const ScopedFileHandle&) = delete;
    ScopedFileHandle& operator=(const ScopedFileHandle&) = delete;

    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

    // Closes once; false when the close reported an error.
    bool Close() {
        if (!valid()) return true;
        const HANDLE closing = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(closing) != 0;
    }

private:
    HANDLE handle_;
};

}  // namespace quendrel
