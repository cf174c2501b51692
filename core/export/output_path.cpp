/*
 * Forms the output path by appending, which keeps `a.wav` and `a.raw` apart.
 */
#include "core/export/output_path.h"

namespace quendrel {

std::filesystem::path OutputPathFor(const std::filesystem::path& input) {
    std::filesystem::path output = input;
    output += ".h";
    return output;
}

}  // namespace quendrel
