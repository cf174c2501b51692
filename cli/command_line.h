#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quendrel::cli {

struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::Convert;
    std::vector<std::filesystem::path> files;
    std::string error;  // for UsageError: what was wrong
    // A data chunk that ends before its size field says counts as saved.
    bool allowShort = false;
};

// Options: --help, --version, --allow-short; "--" ends the options. Every
// other argument is a file; an empty argument is an empty path (nothing
// selected).
CommandLine ParseCommandLine(const std::vector<std::filesystem::path::string_type>& arguments);

inline constexpr const char* kUsage = "usage: quendrel-cli [--help] [--version] [--allow-short] [--] FILE...\n";

}  // namespace quendrel::cli
