#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/header/progress_display.h"

namespace quendrel::cli {

// Everything quendrel-cli does for its arguments (without the program's
// name), so that every front end that runs it (the terminal's main, the web
// page's engine) runs the same parser, the same conversion and says the same
// words. Help and the version go to `out`; usage errors and problems to
// `err`; the messages of the classic export to `out`, or to `err` when the
// header itself goes to standard output. Returns the exit status: 0 when
// every file was written, 1 when one was not, 2 for a usage error.
int RunCli(const std::vector<std::filesystem::path::string_type>& arguments, ProgressDisplay& progress,
           std::FILE* out, std::FILE* err);

}  // namespace quendrel::cli
