#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "core/header/progress_display.h"

namespace quendrel::cli {

// The classic header, for each FILE in order: the open step, then, only when
// the file opened as a wave file, the export step, as the dialog's two buttons
// would run them. The dialog's message texts go to `messages`; file layer
// reports and hints to `errors`, one line each. Returns true when every file
// was saved.
bool ConvertFiles(const CommandLine& line, ProgressDisplay& progress, std::FILE* messages, std::FILE* errors);

}  // namespace quendrel::cli
