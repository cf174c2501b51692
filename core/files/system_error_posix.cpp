/*
 * Carries errno values as system errors and turns them into readable reasons and the file layer's
 * causes.
 */
#include <cerrno>
#include <string>
#include <system_error>

#include "core/files/file_error.h"

namespace quendrel {

// Must be called before anything else can change errno.
SystemError SystemError::Last() { return SystemError(errno); }

// A stream can fail with errno left at 0, which would read as success; EIO stands in.
SystemError SystemError::LastOfStream() { return SystemError(errno != 0 ? errno : EIO); }

std::string SystemError::Reason(std::string_view /*file*/) const {
    std::string text = std::generic_category().message(code_);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
    // A number still identifies the error when no text is left.
    return text.empty() ? "error " + std::to_string(code_) : text;
}

FileErrorCause SystemError::Cause() const {
    switch (code_) {
        case EACCES:
        case EPERM: return FileErrorCause::AccessDenied;
        case EIO: return FileErrorCause::HardwareIO;
        case ENOSPC:
        case EDQUOT: return FileErrorCause::DiskFull;
        default: return FileErrorCause::Generic;
    }
}

}  // namespace quendrel
