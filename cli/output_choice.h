#pragma once

#include <filesystem>
#include <memory>

#include "cli/command_line.h"
#include "core/files/output.h"

namespace quendrel::cli {

// Where a header goes, and the path to name in a report (empty for standard
// output).
struct ChosenOutput {
    std::unique_ptr<Output> output;
    std::filesystem::path path;
};

// The one place the CLI decides where a header goes: `-o -` is standard
// output, `-o PATH` that file, otherwise FILE.h beside `file` (the header's
// first FILE).
ChosenOutput ChooseOutput(const CommandLine& line, const std::filesystem::path& file);

}  // namespace quendrel::cli
