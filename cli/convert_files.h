#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "progress_display.h"

namespace quendrel::cli {

// For each file in order: the open step, then the export step, as the
// dialog's two buttons would run them. Message texts go to `out` exactly as
// the dialog shows them; file layer reports to `errors`, one line each.
// Returns true when every file was saved whole.
bool ConvertFiles(const std::vector<std::filesystem::path>& files, ProgressDisplay& progress, std::FILE* out,
                  std::FILE* errors);

}  // namespace quendrel::cli
