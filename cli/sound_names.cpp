/*
 * Names the sounds of a header and checks that the names can share one program. SoundNames gives
 * one name for each file, in the files' order, and NameClash relies on that order to pair names[i]
 * with files[i].
 */
#include "cli/sound_names.h"

#include <map>

#include "cli/printing.h"
#include "core/header/c_identifier.h"
#include "core/header/firmware_names.h"

namespace quendrel::cli {

std::vector<std::string> SoundNames(const std::vector<std::filesystem::path>& files,
                                    const std::optional<std::string>& name) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(name ? *name : IdentifierFromFileName(file));
    return names;
}

std::optional<std::string> NameClash(const std::vector<std::filesystem::path>& files,
                                     const std::vector<std::string>& names, const std::string& table) {
    std::map<std::string, std::string> owners;  // each name put into the program, and who puts it there
    const auto claim = [&](const std::string& identifier, const std::string& owner) -> std::optional<std::string> {
        // emplace leaves an existing entry alone, so on a clash `at` still holds the first owner.
        const auto [at, added] = owners.emplace(identifier, owner);
        if (added) return std::nullopt;
        return at->second + " and " + owner + " both give the name " + identifier;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string owner = "FILE " + Utf8(files[i]);
        // A sound's own identifiers go through the same map, so NamesOfSound must not give one
        // twice, or the file would clash with itself.
        for (const std::string& identifier : NamesOfSound(names[i])) {
            if (auto clash = claim(identifier, owner)) return clash;
        }
    }
    if (!table.empty()) {
        for (const std::string& identifier : NamesOfTable(table)) {
            if (auto clash = claim(identifier, "--table")) return clash;
        }
    }
    return std::nullopt;
}

}  // namespace quendrel::cli
