#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/files/file_error.h"

namespace quendrel::cli {

// Writes `text` whole and at once: messages and reports interleave with the
// progress bar and with other programs' output.
void Print(std::string_view text, std::FILE* stream);

std::string Utf8(const std::filesystem::path& path);

// "quendrel-cli: FILE: problem\n"
std::string Problem(const std::filesystem::path& file, std::string_view problem);

// A file's problem when the system refused it, in the system's own words:
// "cannot be opened: REASON", "cannot be written: REASON".
std::string CannotOpen(const SystemError& why);
std::string CannotWrite(const SystemError& why);

// WAVs written to a pipe carry a placeholder size: the two ways out of a data
// chunk that ends before its size field says.
std::string ShortDataWaysOut(const std::filesystem::path& file);

// The classic export's hint for such a file, a line for standard error.
std::string ShortDataHint(const std::filesystem::path& file);

}  // namespace quendrel::cli
