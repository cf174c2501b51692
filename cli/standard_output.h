#pragma once

#include <cstdio>
#include <stdexcept>

#include "output_target.h"

namespace quendrel::cli {

// A header written to standard output, as a pipe or a redirection takes it:
// there is nothing to replace, so it is written as it goes.
class StandardOutputTarget final : public OutputTarget, private ByteSink {
public:
    bool Create() override { return true; }
    ByteSink& sink() override { return *this; }
    void Commit() override {
        if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write to standard output");
    }

private:
    void Write(std::span<const char> bytes) override {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
            throw std::runtime_error("cannot write to standard output");
        }
    }
};

}  // namespace quendrel::cli
