#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "core/header/progress_display.h"

namespace quendrel::cli {

// Firmware headers: one for each FILE beside it, or with --output one that
// holds every FILE, written only when every FILE of it converted. Quiet on
// success, like a compiler: each problem is one line on `errors`,
// "quendrel-cli: FILE: reason". Returns true when every FILE was written.
bool ConvertToFirmware(const CommandLine& line, ProgressDisplay& progress, std::FILE* errors);

}  // namespace quendrel::cli
