#include "command_line.h"

#include <gtest/gtest.h>

namespace quendrel::cli {
namespace {

using Action = CommandLine::Action;

// The arguments as the program receives them: wide on Windows, bytes elsewhere.
std::vector<std::filesystem::path::string_type> Native(const std::vector<std::string>& arguments) {
    std::vector<std::filesystem::path::string_type> native;
    for (const std::string& argument : arguments) native.push_back(std::filesystem::path(argument).native());
    return native;
}

TEST(ParseCommandLine, OptionsFilesAndUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> files;
    } cases[] = {
        {{"a.wav", "b.wav"}, Action::Convert, {"a.wav", "b.wav"}},
        {{"--help", "a.wav"}, Action::Help, {}},
        {{"a.wav", "--version"}, Action::Version, {}},
        {{"--", "--help", "-"}, Action::Convert, {"--help", "-"}},
        {{"-"}, Action::Convert, {"-"}},
        {{""}, Action::Convert, {""}},
        {{}, Action::UsageError, {}},
        {{"--"}, Action::UsageError, {}},
        {{"-x", "a.wav"}, Action::UsageError, {}},
        {{"a.wav", "--verbose"}, Action::UsageError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(Native(c.arguments));
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Convert) {
            EXPECT_EQ(line.files, std::vector<std::filesystem::path>(c.files.begin(), c.files.end()));
        }
        if (c.action == Action::UsageError) {
            EXPECT_FALSE(line.error.empty());
        }
    }
}

}  // namespace
}  // namespace quendrel::cli
