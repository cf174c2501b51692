/*
 * Runs small WAV files built in memory through the hex export and compares the message, the
 * progress events and the text written. Four tests write the input to a fresh folder, open and
 * save it with OpenAndSave, and look at the output, which is named after the input with .h added.
 * Listing the folder afterwards shows whether a run left anything beside the input and its output.
 * The other two call SaveHexFile directly: one with paths that cannot be opened, one with a source
 * and an output held in memory, where the reserved size and the commit can be seen.
 */
#include "core/export/save_hex_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/file_error.h"
#include "expected_text.h"
#include "open_and_save.h"
#include "recording_progress.h"
#include "temp_folder.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Chunk;
using test::Export;
using test::Le16;
using test::Le32;
using test::OpenAndSave;
using test::PcmFormatBody;
using test::Riff;

// The entries passed in carry the closing }; too, so a caller spells out everything from the array
// head to the end of the text.
std::string ArrayOf(const std::string& entries) { return std::string(test::kArrayHead) + entries; }

TEST(SaveHexFile, CanonicalFileByteForByte) {
    test::TempFolder folder;
    // Twenty bytes fill one row, so the line end comes right after 0x13, and the last three start
    // a second row that }; closes without a line end. The length 3 is needed: the literal starts
    // with a zero byte, and without a length it would give an empty string.
    const std::string samples = test::Counting(20) + std::string("\x00\x7f\x80", 3);
    const auto input = folder.Write("beep.wav", test::CanonicalWav(samples));
    const Export result = OpenAndSave(input);
    EXPECT_EQ(result.message, "Success to save data!\n");
    // 23 is 20 + 3, the sample bytes alone, not the 68 bytes of the file with its header and pad
    // byte.
    EXPECT_EQ(result.progress, "show 23,hide");
    EXPECT_EQ(test::ReadAll(folder.path() / "beep.wav.h"),
              test::ExpectedBanner(test::CanonicalFieldLines(23)) +
                  ArrayOf("0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
                          "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, \r\n"
                          "0x00, 0x7f, 0x80, };"));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"beep.wav", "beep.wav.h"}));
}

// Each case: the file, the message, and the text after "{\r\n" in the output
// (null when no output may exist), plus a banner line that must be there.
TEST(SaveHexFile, LayoutsAndTheirOutcomes) {
    // With this body the fmt chunk ends at byte 38, so bytes 40 to 43 hold the last two letters of
    // the data marker and the low half of its size: 74 61 03 00, which the banner shows as 221556.
    // Three entries are expected all the same, and the pad byte after the odd body is not among
    // them.
    const std::string format18 = PcmFormatBody() + Le16(0);
    // 16 + 2 + 22 = 40 bytes of body, which run across bytes 36 to 39. The banner's dataID
    // therefore shows the 22 as \x16\x00 and two filler bytes, while the samples are still found
    // after the real marker.
    const std::string extensible = PcmFormatBody() + Le16(22) + std::string(22, '\x02');
    // A chunk body given as a plain literal ends at its first zero byte, so those cases use
    // nonzero samples; the 40-byte case gets its zero from Counting.
    struct Case {
        const char* name;
        std::string file;
        const char* message;
        const char* entries;
        // Banner values come from fixed places in the header, whatever lies there. In the marker
        // run case bytes 8 to 11 are the d and a that end "adda" and the first two bytes of the
        // size 2. A size of 0xFFFFFFFF is -1 here but 4294967295 in the message.
        const char* bannerLine;
    } cases[] = {
        {"data size 0", test::CanonicalWav(""), "Success to save data!\n", "};", "dataSize = 0\r\n"},
        {"40 bytes", test::CanonicalWav(test::Counting(40)), "Success to save data!\n",
         "0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
         "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, \r\n"
         "0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, "
         "0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, \r\n};",
         "dataSize = 40\r\n"},
        // The count is the data chunk's own size, not bytes 40 to 43.
        {"fmt of 18 bytes", Riff(Chunk("fmt ", format18) + Chunk("data", "\x11\x22\x33")),
         "Success to save data!\n", "0x11, 0x22, 0x33, };", "dataSize = 221556\r\n"},
        {"extensible fmt", Riff(Chunk("fmt ", extensible) + Chunk("data", "\x44\x55")), "Success to save data!\n",
         "0x44, 0x55, };", "dataID = \\x16\\x00\\x02\\x02\r\n"},
        {"LIST before data", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("LIST", "INFOxx") + Chunk("data", "\x01")),
         "Success to save data!\n", "0x01, };", "dataID = LIST\r\n"},
        {"data past byte 100",
         Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("bext", std::string(80, ' ')) + Chunk("data", "\x09\x08")),
         "Success to save data!\n", "0x09, 0x08, };", "dataID = bext\r\n"},
        {"truncated data", Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(10) + "\x01\x02\x03\x04",
         "Data ends early: saved 4 of 10 bytes!\n", "0x01, 0x02, 0x03, 0x04, };", "dataSize = 10\r\n"},
        {"streaming size", Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(0xFFFFFFFF) + "\xaa",
         "Data ends early: saved 1 of 4294967295 bytes!\n", "0xaa, };", "dataSize = -1\r\n"},
        {"not wave, marker run", "hello adda" + Le32(2) + "\xfe\xff", "Success to save data!\n", "0xfe, 0xff, };",
         "Format = da\\x02\\x00\r\n"},
        {"no marker", std::string(300, 'x'), "Fail to find data chunk!\n", nullptr, nullptr},
        {"short file", "RIFF" + Le32(4) + "WAVE", "Fail to find data chunk!\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const auto input = folder.Write("in.wav", c.file);
        EXPECT_EQ(OpenAndSave(input).message, c.message);
        const auto output = folder.path() / "in.wav.h";
        if (!c.entries) {
            EXPECT_EQ(folder.Names(), std::set<std::string>{"in.wav"});
            continue;
        }
        const std::string text = test::ReadAll(output);
        const std::size_t head = text.find(test::kArrayHead);
        // An ASSERT, because npos plus the head's length would wrap round to a small offset and
        // the wrong text would be compared. It leaves the whole test, so later cases do not run.
        ASSERT_NE(head, std::string::npos);
        // The substring runs to the end of the text, so nothing may follow the closing };.
        EXPECT_EQ(text.substr(head + std::strlen(test::kArrayHead)), c.entries);
        EXPECT_NE(text.find(std::string("//              ") + c.bannerLine), std::string::npos);
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"in.wav", "in.wav.h"}));
    }
}

TEST(SaveHexFile, NothingToOpenAsksForASelection) {
    test::TempFolder folder;
    // No path at all, a file that is not there, and a folder in place of a file: the three share
    // one message.
    const std::filesystem::path paths[] = {"", folder.path() / "missing.wav", folder.path()};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        test::RecordingProgress progress;
        EXPECT_EQ(SaveOutcomeMessage(SaveHexFile(path, WaveHeader{}, progress)),
                  "Please select the wave file first!\n");
        EXPECT_EQ(progress.events(), "");
    }
    EXPECT_TRUE(folder.Names().empty());
}

TEST(SaveHexFile, ExportingTwiceReplacesTheOutput) {
    test::TempFolder folder;
    const auto input = folder.Write("a.wav", test::CanonicalWav("\x01"));
    folder.Write("a.wav.h", std::string(5000, 'o'));  // longer than the new output
    OpenAndSave(input);
    folder.Write("a.wav", test::CanonicalWav("\x02"));
    EXPECT_EQ(OpenAndSave(input).message, "Success to save data!\n");
    const std::string text = test::ReadAll(folder.path() / "a.wav.h");
    EXPECT_EQ(text.substr(text.size() - 8), "0x02, };");
    // The length is checked as well as the end, since any remainder of the 5000 old characters
    // would make the text longer. The 8 counts the characters of "0x02, };".
    EXPECT_EQ(text.size(), test::ExpectedBanner(test::CanonicalFieldLines(1)).size() + std::strlen(test::kArrayHead) + 8);
}

// An output that may not be replaced is reported before the progress display
// appears, and whatever had that name is left exactly as it was.
TEST(SaveHexFile, OutputThatMayNotBeReplaced) {
    test::TempFolder folder;
    const auto input = folder.Write("a.wav", test::CanonicalWav("\x01\x02"));

    const auto readOnly = folder.Write("a.wav.h", "earlier output");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    Export result = OpenAndSave(input);
    EXPECT_EQ(result.message, "Fail to create txt file!\n");
    EXPECT_EQ(result.progress, "");
    EXPECT_EQ(test::ReadAll(readOnly), "earlier output");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.wav", "a.wav.h"}));

    // Windows removes no read-only file.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove(readOnly);
    // The second obstacle is a folder with the output's name, which can be made only once the
    // read-only file is gone.
    std::filesystem::create_directory(folder.path() / "a.wav.h");
    result = OpenAndSave(input);
    EXPECT_EQ(result.message, "Fail to create txt file!\n");
    EXPECT_EQ(result.progress, "");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a.wav.h"));
}

}  // namespace
}  // namespace quendrel

namespace quendrel {
namespace {

// The space asked for and the progress shown follow the bytes the file holds,
// not what its size field claims: the text's exact length, and one step per
// 5000 bytes that are there.
TEST(SaveHexFile, ReservesAndShowsWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::string file;
        const char* events;
    } cases[] = {
        {"canonical", test::CanonicalWav(std::string(12000, '\x21')), "show 12000,hide"},
        {"size field claims 64 MiB, 300 bytes there",
         test::Riff(test::Chunk("fmt ", test::PcmFormatBody())) + "data" + test::Le32(64u << 20) +
             std::string(300, '\x11'),
         "show 300,hide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = test::Vec(c.file);
        MemorySource input(bytes);
        MemoryOutput output;
        test::RecordingProgress progress;
        SaveHexFile(input, output, test::HeaderOf(c.file), progress);
        // Data that ends early is still a finished export, so the second case must commit too.
        EXPECT_TRUE(output.committed());
        // Each byte takes 6 characters, each full row of 20 adds 2 for its line end, and }; adds
        // 2. For 300 bytes that is 1800 + 30 + 2 = 1832 characters after the array head.
        EXPECT_EQ(output.reserved(), output.text().size());
        EXPECT_EQ(progress.events(), c.events);
    }
}

}  // namespace
}  // namespace quendrel
