#include <cstdio>
#include <stdexcept>

#include "core/files/output.h"

namespace quendrel {

void StandardOutput::Write(std::span<const char> bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        throw std::runtime_error("cannot write to standard output");
    }
}

void StandardOutput::Commit() {
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write to standard output");
}

}  // namespace quendrel
