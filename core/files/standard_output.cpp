/*
 * Sends text through the buffer of stdout, so a failed write may show only when Commit flushes it.
 */
#include <cstdio>

#include "core/files/output.h"

namespace quendrel {

void StandardOutput::Write(std::span<const char> bytes) {
    // An empty span is skipped, as its data pointer may be null.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        throw OutputError(SystemError::LastOfStream());
    }
}

void StandardOutput::Commit() {
    if (std::fflush(stdout) != 0) throw OutputError(SystemError::LastOfStream());
}

}  // namespace quendrel
