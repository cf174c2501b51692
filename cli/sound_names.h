#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quendrel::cli {

// The array name of each FILE in a firmware header: `name` for the one FILE
// it may be given for, otherwise the one its file name gives.
std::vector<std::string> SoundNames(const std::vector<std::filesystem::path>& files,
                                    const std::optional<std::string>& name);

// Why these names cannot stand together in one program, or nothing: two
// sounds (or a sound and the table) whose identifiers or macros would be the
// same.
std::optional<std::string> NameClash(const std::vector<std::filesystem::path>& files,
                                     const std::vector<std::string>& names, const std::string& table);

}  // namespace quendrel::cli
