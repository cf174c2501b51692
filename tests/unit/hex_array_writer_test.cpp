/*
 * Checks how bytes become the hex entries of a C array: the text itself, the number of bytes
 * written, the predicted length and the progress steps. Write runs the writer on a source in
 * memory and gathers the results, while Entries builds the same text the slow way as a reference
 * for inputs too long to spell out. The formatters for full lines are also called directly,
 * without the closing brace.
 */
#include "hex_array_writer.h"
#include "hex_lines.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "recording_progress.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

// What one run gave back. count is the writer's return value, the bytes really written, which may
// be less than the count asked for.
struct Written {
    std::string text;
    std::uint64_t count;
    int steps;
};

// The count is separate from the input's size, so a test can ask for fewer bytes than there are,
// or for more.
Written Write(const std::string& input, std::uint32_t count) {
    const auto bytes = test::Vec(input);
    MemorySource source(bytes);
    MemorySink sink;
    test::RecordingProgress progress;
    const std::uint64_t written = WriteArrayEntries(source, count, sink, progress);
    return {sink.text(), written, progress.steps()};
}

// Entries as the rules write them, for checking long arrays.
std::string Entries(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char entry[8];
        // An entry is 6 characters and a NUL, which fits the 8. Without the cast, a byte from 0x80
        // up could be sign-extended and print as eight digits.
        std::snprintf(entry, sizeof entry, "0x%02x, ", static_cast<unsigned char>(bytes[i]));
        text += entry;
        // The break follows the twentieth entry even when no more bytes come, which leaves the
        // brace on a line of its own after 40 bytes.
        if (i % 20 == 19) text += "\r\n";
    }
    return text + "};";
}

TEST(WriteArrayEntries, LinesOfTwentyAndTheClosingBrace) {
    const std::string line1 =
        "0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
        "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, \r\n";
    const std::string line2 =
        "0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, "
        "0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, \r\n";
    struct Case {
        const char* name;
        std::string input;
        std::uint32_t count;
        std::string expected;
    } cases[] = {
        {"no bytes", "", 0, "};"},
        {"23 bytes end 00 7f 80", test::Counting(20) + std::string("\x00\x7f\x80", 3), 23,
         line1 + "0x00, 0x7f, 0x80, };"},
        {"40 bytes: brace alone", test::Counting(40), 40, line1 + line2 + "};"},
        {"count below the bytes there", test::Counting(40), 3, "0x00, 0x01, 0x02, };"},
        {"every byte value", test::Counting(256), 256, Entries(test::Counting(256))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = Write(c.input, c.count);
        EXPECT_EQ(written.text, c.expected);
        EXPECT_EQ(written.count, c.count);
        // For 23 bytes the length is 23 * 6 for the entries, 2 for one line break and 2 for the
        // brace: 142.
        EXPECT_EQ(ArrayTextLength(c.count), c.expected.size());
    }
}

// A file that ends before the count is written as far as it goes, never
// repeating a byte, and closed as usual.
TEST(WriteArrayEntries, StopsWhereTheSourceEnds) {
    const Written written = Write("\x01\x02\x03", 0xFFFFFFFF);
    EXPECT_EQ(written.text, "0x01, 0x02, 0x03, };");
    EXPECT_EQ(written.count, 3u);
}

// The table and, where the processor has it, the vector formatter each
// write every byte value as the rules say.
TEST(FullLineFormatters, EveryByteValue) {
    // Thirteen full lines of twenty, the fewest that take in 256 byte values.
    const std::string input = test::Counting(260);
    const struct {
        const char* name;
        FullLineFormatter format;
    } formatters[] = {{"table", FormatFullLinesWithTable}, {"chosen", ChooseFullLineFormatter()}};
    for (const auto& formatter : formatters) {
        SCOPED_TRACE(formatter.name);
        // A full line is 20 * 6 characters and a CR LF, 122 in all; 8 more are spare. The returned
        // end pointer says how much was used, and the rest is cut off.
        std::string text(260 / 20 * 122 + 8, '\0');
        char* end = formatter.format(reinterpret_cast<const unsigned char*>(input.data()), 13, text.data());
        text.resize(static_cast<std::size_t>(end - text.data()));
        EXPECT_EQ(text + "};", Entries(input));
    }
}

// Steps count whole groups of 5000 bytes, so a remainder adds none: 12345 bytes give 2.
TEST(WriteArrayEntries, OneProgressStepPer5000Bytes) {
    const struct {
        std::size_t bytes;
        int steps;
    } cases[] = {{0, 0}, {4999, 0}, {5000, 1}, {12345, 2}, {600001, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string input = test::Counting(c.bytes);
        const Written written = Write(input, static_cast<std::uint32_t>(c.bytes));
        EXPECT_EQ(written.steps, c.steps);
        // Long inputs cross the writer's internal blocks; the text must not show it.
        EXPECT_EQ(written.text, Entries(input));
    }
}

}  // namespace
}  // namespace quendrel
