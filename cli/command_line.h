#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_request.h"
#include "core/header/header_format.h"

namespace quendrel::cli {

struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::Convert;
    std::vector<std::filesystem::path> files;
    std::string error;  // for UsageError: what was wrong, naming the option

    // A data chunk that ends before its size field says counts as written.
    bool allowShort = false;
    // -o: one header at this path instead of FILE.h beside each FILE; "-" is
    // standard output.
    std::optional<std::filesystem::path> output;
    // -n: the array's name.
    std::optional<std::string> name;
    HeaderFormat format;
    // --preview, --preview-avr: WAVs of what the chip plays of the one FILE.
    std::optional<std::filesystem::path> preview;
    std::optional<std::filesystem::path> previewAvr;
    // --rate, --channels, --sample, --no-dither: decode and convert first.
    ConversionRequest conversion;

    bool WantsPreview() const { return preview || previewAvr; }
    bool ToStandardOutput() const { return output && output->native() == std::filesystem::path("-").native(); }
};

// Reads the options and FILEs; every combination that cannot be carried out
// is a usage error here, before any file is touched. "--" ends the options;
// every other argument is a FILE, "-" and the empty one included.
CommandLine ParseCommandLine(const std::vector<std::filesystem::path::string_type>& arguments);

inline constexpr const char* kUsage = "usage: quendrel-cli [OPTIONS] [--] FILE...\n";

}  // namespace quendrel::cli
