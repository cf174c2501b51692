#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "progress_display.h"

namespace quendrel::cli {

struct ConvertOptions {
    // A data chunk that ends before its size field says counts as saved.
    bool allowShort = false;
};

// For each file in order: the open step, then, only when the file opened as a
// wave file, the export step. Message texts go to `out` exactly as the dialog
// shows them; file layer reports and hints to `errors`, one line each.
// Returns true when every file was saved.
bool ConvertFiles(const std::vector<std::filesystem::path>& files, const ConvertOptions& options,
                  ProgressDisplay& progress, std::FILE* out, std::FILE* errors);

}  // namespace quendrel::cli
