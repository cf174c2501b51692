#pragma once

#include <windows.h>

namespace quendrel {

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
