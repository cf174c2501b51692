#pragma once

#include <filesystem>

namespace quendrel {

// Where a header is written when no other place is given: beside its input,
// named after it, `beep.wav` -> `beep.wav.h`.
std::filesystem::path OutputPathFor(const std::filesystem::path& input);

}  // namespace quendrel
