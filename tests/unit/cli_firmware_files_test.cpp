// The firmware headers of the CLI where a file changes under it: the cases a
// process running the CLI cannot time.

#include "cli/firmware_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli/command_line.h"
#include "cli/printing.h"
#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel::cli {
namespace {

// Cuts a file to `keep` bytes when the header's head is written, which is
// after every sound was read and before any is opened again for its array.
class CutWhenShown final : public ProgressDisplay {
public:
    CutWhenShown(std::filesystem::path file, std::uintmax_t keep) : file_(std::move(file)), keep_(keep) {}
    void Show(std::uint32_t) override { std::filesystem::resize_file(file_, keep_); }
    void Step() override {}
    void Hide() override {}

private:
    std::filesystem::path file_;
    std::uintmax_t keep_;
};

std::string ReadStream(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
    return text;
}

// A header already promises each array's length: a file that shrank after it
// was read fails the header, which leaves the earlier one as it was.
TEST(ConvertToFirmware, AFileThatShrinksWhileItIsReadFailsItsHeader) {
    test::TempFolder folder;
    const std::string wav = test::CanonicalWav(std::string(1000, '\x42'));
    const auto input = folder.Write("a.wav", wav);
    const auto output = folder.Write("all.h", "earlier");
    const CommandLine line = ParseCommandLine(
        {std::filesystem::path("--firmware").native(), std::filesystem::path("-o").native(), output.native(),
         input.native()});
    ASSERT_EQ(line.action, CommandLine::Action::Convert) << line.error;
    CutWhenShown progress(input, 44 + 2);
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    EXPECT_FALSE(ConvertToFirmware(line, progress, errors));
    EXPECT_EQ(ReadStream(errors), "quendrel-cli: " + Utf8(input) + ": the file ended while it was read\n");
    std::fclose(errors);
    EXPECT_EQ(test::ReadAll(output), "earlier");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.wav", "all.h"}));
}

}  // namespace
}  // namespace quendrel::cli
