// Faults during an export: the input fails or changes under us. Each case
// checks the outcome, that nothing temporary is left, and that an earlier
// output of that name is intact.

#include <gtest/gtest.h>

#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"
#include "core/files/file_error.h"
#include "core/files/output.h"
#include "recording_progress.h"
#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

// A source whose reads fail, as a failing disk's would, once `goodBytes`
// bytes have been delivered.
class FailingSource final : public ByteSource {
public:
    FailingSource(std::vector<unsigned char> bytes, std::size_t goodBytes, std::filesystem::path path)
        : bytes_(std::move(bytes)), memory_(bytes_), goodBytes_(goodBytes), path_(std::move(path)) {}

    std::size_t Read(std::span<unsigned char> buffer) override {
        if (position_ + buffer.size() > goodBytes_) throw FileError(FileErrorCause::HardwareIO, path_);
        const std::size_t count = memory_.Read(buffer);
        position_ += count;
        return count;
    }
    void Seek(std::uint64_t offset) override {
        memory_.Seek(offset);
        position_ = static_cast<std::size_t>(offset);
    }
    std::uint64_t Size() override { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
    MemorySource memory_;
    std::size_t goodBytes_;
    std::size_t position_ = 0;
    std::filesystem::path path_;
};

TEST(ExportFaults, ReadErrorInTheMiddleKeepsTheEarlierOutput) {
    test::TempFolder folder;
    const std::string wav = test::CanonicalWav(std::string(300000, '\x42'));
    const auto output = folder.Write("in.wav.h", "earlier output");
    FailingSource input(test::Vec(wav), 150000, folder.path() / "in.wav");
    test::RecordingProgress progress;
    try {
        // As in the export from a path, the target ends as the error unwinds.
        FileOutput target(output);
        SaveHexFile(input, target, test::HeaderOf(wav), progress);
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "A hardware I/O error was reported while accessing " + (folder.path() / "in.wav").string() + ".");
    }
    EXPECT_EQ(progress.events(), "show 300000,hide");
    EXPECT_EQ(test::ReadAll(output), "earlier output");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"in.wav.h"});
}

TEST(ExportFaults, InputDeletedAfterTheOpenStep) {
    test::TempFolder folder;
    const auto input = folder.Write("a.wav", test::CanonicalWav("\x01\x02"));
    WaveHeader header{};
    ASSERT_EQ(ReadWaveHeader(input, header), OpenOutcome::Opened);
    std::filesystem::remove(input);
    test::RecordingProgress progress;
    EXPECT_EQ(SaveOutcomeMessage(SaveHexFile(input, header, progress)), "Please select the wave file first!\n");
    EXPECT_EQ(progress.events(), "");
    EXPECT_TRUE(folder.Names().empty());
}

// The export reads the file as it is now; the banner shows the header as it
// was when the file was opened.
TEST(ExportFaults, InputReplacedAfterTheOpenStep) {
    test::TempFolder folder;
    const auto input = folder.Write("a.wav", test::CanonicalWav("\x01\x02\x03\x04"));
    WaveHeader header{};
    ASSERT_EQ(ReadWaveHeader(input, header), OpenOutcome::Opened);

    folder.Write("a.wav", test::CanonicalWav("\x0a\x0b\x0c\x0d\x0e\x0f"));
    test::RecordingProgress progress;
    EXPECT_EQ(SaveOutcomeMessage(SaveHexFile(input, header, progress)), "Success to save data!\n");
    const std::string text = test::ReadAll(folder.path() / "a.wav.h");
    EXPECT_NE(text.find("//              dataSize = 4\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 38), "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, };");

    folder.Write("a.wav", std::string(500, 'z'));
    EXPECT_EQ(SaveOutcomeMessage(SaveHexFile(input, header, progress)), "Fail to find data chunk!\n");
    EXPECT_EQ(test::ReadAll(folder.path() / "a.wav.h"), text);
}

}  // namespace
}  // namespace quendrel
