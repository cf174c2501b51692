/*
 * Checks how the first bytes of a file become a WaveHeader and an outcome, and the messages that
 * go with several outcomes. The tests hand ReadWaveHeader small files from a temporary folder, or
 * paths that cannot be opened, and compare what comes back. Filled supplies a header with old
 * values in it, which shows whether a read replaced them, cleared them or left them alone.
 */
#include "core/export/open_wave_file.h"

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

// The marks are values none of the files here contain, so an old field cannot pass for one that
// was read.
WaveHeader Filled() {
    WaveHeader header{};
    header.riffID = {'o', 'l', 'd', '!'};
    header.dataSize = 1234;
    return header;
}

// lower.wav is 4 + 4 + 4 + 32 = 44 bytes, a full header, so only the lower-case "wave" can rule it
// out.
TEST(ReadWaveHeader, OutcomesAndMessages) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        OpenOutcome outcome;
        const char* message;
    } cases[] = {
        {"canonical.wav", test::CanonicalWav("abcd"), OpenOutcome::Opened, "Success to open file!\n"},
        {"lower.wav", "RIFF" + test::Le32(40) + "wave" + std::string(32, '\0'), OpenOutcome::NotWave,
         "It is not WAVE file!\n"},
        {"text.txt", "just some text that is long enough to fill a whole header", OpenOutcome::NotWave,
         "It is not WAVE file!\n"},
        // "WAVE" is there, but a file shorter than 44 bytes is no wave file.
        {"short.wav", "RIFF" + test::Le32(4) + "WAVE", OpenOutcome::NotWave, "It is not WAVE file!\n"},
        {"empty.wav", "", OpenOutcome::NotWave, "It is not WAVE file!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveHeader header = Filled();
        EXPECT_EQ(ReadWaveHeader(folder.Write(c.name, c.bytes), header), c.outcome);
        EXPECT_EQ(OpenOutcomeMessage(c.outcome), c.message);
    }
}

// The four bytes of "abcd" give the dataSize of 4.
TEST(ReadWaveHeader, CanonicalFileFillsTheHeader) {
    test::TempFolder folder;
    WaveHeader header{};
    ASSERT_EQ(ReadWaveHeader(folder.Write("a.wav", test::CanonicalWav("abcd")), header), OpenOutcome::Opened);
    EXPECT_EQ(header.riffID, (std::array<unsigned char, 4>{'R', 'I', 'F', 'F'}));
    EXPECT_EQ(header.fmt, (std::array<unsigned char, 4>{'f', 'm', 't', ' '}));
    EXPECT_EQ(header.fmtChunkSize, 16);
    EXPECT_EQ(header.AudioFormat, 1);
    EXPECT_EQ(header.NumChannels, 1);
    EXPECT_EQ(header.dataID, (std::array<unsigned char, 4>{'d', 'a', 't', 'a'}));
    EXPECT_EQ(header.dataSize, 4);
}

// Bytes past the end of a short file are zero, never left from an earlier file.
TEST(ReadWaveHeader, ShortFileClearsTheRestOfTheHeader) {
    test::TempFolder folder;
    // "RIFF" covers riffID alone, so the old 1234 in dataSize has to turn into 0.
    WaveHeader header = Filled();
    ReadWaveHeader(folder.Write("short.wav", "RIFF"), header);
    EXPECT_EQ(header.riffID, (std::array<unsigned char, 4>{'R', 'I', 'F', 'F'}));
    EXPECT_EQ(header.dataSize, 0);
    EXPECT_EQ(header.fileSize, 0);
}

TEST(ReadWaveHeader, UnopenableKeepsTheEarlierHeader) {
    test::TempFolder folder;
    // A folder exists but holds no bytes to read, and counts as a failed open just like a missing
    // file.
    const std::filesystem::path paths[] = {folder.path() / "missing.wav", folder.path()};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        // Filled afresh for each path, so one pass cannot hide what another did to the header.
        WaveHeader header = Filled();
        EXPECT_EQ(ReadWaveHeader(path, header), OpenOutcome::OpenFailed);
        EXPECT_EQ(header.dataSize, 1234);
    }
    WaveHeader header = Filled();
    EXPECT_EQ(ReadWaveHeader("", header), OpenOutcome::NothingSelected);
    EXPECT_EQ(OpenOutcomeMessage(OpenOutcome::NothingSelected), "");
}

}  // namespace
}  // namespace quendrel
