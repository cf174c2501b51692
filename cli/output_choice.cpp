/*
 * Turns the output option into an output object paired with the path that reports name, testing
 * for standard output before any path.
 */
#include "cli/output_choice.h"

#include "core/export/output_path.h"

namespace quendrel::cli {

ChosenOutput ChooseOutput(const CommandLine& line, const std::filesystem::path& file) {
    if (line.ToStandardOutput()) return {std::make_unique<StandardOutput>(), {}};
    std::filesystem::path path = line.output ? *line.output : OutputPathFor(file);
    return {std::make_unique<FileOutput>(path), path};
}

}  // namespace quendrel::cli
