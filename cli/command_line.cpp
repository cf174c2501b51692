#include "command_line.h"

namespace quendrel::cli {
namespace {

using Text = std::filesystem::path::string_type;

Text Native(const char* ascii) {
    const std::string text(ascii);
    return Text(text.begin(), text.end());
}

std::string Utf8(const Text& argument) {
    const std::u8string text = std::filesystem::path(argument).u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<Text>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const Text& argument : arguments) {
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (argument == Native("--")) {
                optionsEnded = true;
            } else if (argument == Native("--help")) {
                line.action = CommandLine::Action::Help;
                return line;
            } else if (argument == Native("--version")) {
                line.action = CommandLine::Action::Version;
                return line;
            } else if (argument == Native("--allow-short")) {
                line.allowShort = true;
            } else {
                line.action = CommandLine::Action::UsageError;
                line.error = "unknown option: " + Utf8(argument);
                return line;
            }
            continue;
        }
        line.files.emplace_back(argument);
    }
    if (line.files.empty()) {
        line.action = CommandLine::Action::UsageError;
        line.error = "no FILE given";
    }
    return line;
}

}  // namespace quendrel::cli
