#include "sound_names.h"

#include <map>

#include "c_identifier.h"
#include "printing.h"

namespace quendrel::cli {
namespace {

// Every name a sound puts into a program: its array and length, and its
// macros.
std::vector<std::string> NamesOfSound(const std::string& name) {
    const std::string n = UpperCase(name);
    return {name,           name + "_len",    n + "_SAMPLE_RATE", n + "_CHANNELS", n + "_BITS_PER_SAMPLE",
            n + "_BLOCK_ALIGN", n + "_FORMAT", n + "_FRAMES",      n + "_LENGTH"};
}

}  // namespace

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
        const auto [at, added] = owners.emplace(identifier, owner);
        if (added) return std::nullopt;
        return at->second + " and " + owner + " both give the name " + identifier;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string owner = "FILE " + Utf8(files[i]);
        for (const std::string& identifier : NamesOfSound(names[i])) {
            if (auto clash = claim(identifier, owner)) return clash;
        }
    }
    if (!table.empty()) {
        for (const std::string& identifier : {table, table + "_count"}) {
            if (auto clash = claim(identifier, "--table")) return clash;
        }
    }
    return std::nullopt;
}

}  // namespace quendrel::cli
