/*
 * Checks the text that WriteBody and the full-line formatters produce for a run of bytes in four
 * layouts. Write runs the writer from memory to memory and collects the text, the byte count and
 * the progress steps. Some tests compare that with literal text; the others compare it with
 * Reference, a slow second rendering that goes byte by byte. TextLength is held to the same texts,
 * so the predicted and the written size must agree.
 */
#include "core/header/body_writer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/header/line_formatter.h"
#include "recording_progress.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

// What one run of WriteBody left behind: the text in the sink, the byte count it returned and the
// progress steps it reported.
struct Written {
    std::string text;
    std::uint64_t count;
    int steps;
};

// `count` is separate from the length of `input`, so a test can ask for fewer bytes than there
// are, or for more.
Written Write(const BodyLayout& layout, const std::string& input, std::uint64_t count) {
    const auto bytes = test::Vec(input);
    MemorySource source(bytes);
    MemoryOutput sink;
    test::RecordingProgress progress;
    ProgressSteps steps(progress);
    const std::uint64_t written = WriteBody(layout, source, count, sink, steps);
    return {sink.text(), written, progress.steps()};
}

// The text of `bytes` in `layout`, by the rules: each line its prefix, its
// entries ("0x%02x, " or "\x%02x"), less the trimmed characters, its suffix;
// the group break before each line that starts a group but the first.
std::string Reference(const BodyLayout& layout, const std::string& bytes) {
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += layout.bytesPerLine) {
        const std::size_t line_number = start / layout.bytesPerLine;
        if (layout.linesPerGroup != 0 && line_number != 0 && line_number % layout.linesPerGroup == 0) {
            text += std::string(layout.groupBreak);
        }
        const bool full = bytes.size() - start >= layout.bytesPerLine;
        std::string line;
        for (std::size_t i = start; i < std::min(bytes.size(), start + layout.bytesPerLine); ++i) {
            // The longer entry takes 6 characters and a terminator, so 8 are enough. The cast to
            // unsigned char matters where char is signed: 0x80 would otherwise be widened to a
            // negative int and print as ffffff80.
            char entry[8];
            std::snprintf(entry, sizeof entry, layout.entry == BodyLayout::Entry::Hex ? "0x%02x, " : "\\x%02x",
                          static_cast<unsigned char>(bytes[i]));
            line += entry;
        }
        // A short last line in a layout that does not frame it stays bare, with no prefix, trim or
        // suffix. That is how a classic array of 3 bytes ends in "0x02, " with the closing brace
        // right behind it.
        if (!full && !layout.frameLastLine) {
            text += line;
            continue;
        }
        line.resize(line.size() - layout.trim);
        text += std::string(layout.prefix) + line + std::string(layout.suffix);
    }
    return text;
}

// The layouts that the table-driven tests below run through; a layout added here is covered by all
// of them.
const struct {
    const char* name;
    const BodyLayout& layout;
} kLayouts[] = {
    {"classic", kClassicEntries},
    {"firmware entries", kFirmwareEntries},
    {"firmware literal", kFirmwareLiteral},
    {"firmware assembler", kFirmwareAssembler},
};

TEST(WriteBody, ClassicLinesOfTwentyAndTheClosingBrace) {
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
        std::string expected;  // with the "};" that closes a classic array
    } cases[] = {
        {"no bytes", "", 0, "};"},
        {"23 bytes end 00 7f 80", test::Counting(20) + std::string("\x00\x7f\x80", 3), 23,
         line1 + "0x00, 0x7f, 0x80, };"},
        {"40 bytes: brace alone", test::Counting(40), 40, line1 + line2 + "};"},
        {"count below the bytes there", test::Counting(40), 3, "0x00, 0x01, 0x02, };"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = Write(kClassicEntries, c.input, c.count);
        // WriteBody leaves the closing brace to its caller, so the test adds it, and adds its 2
        // characters to TextLength below. For 23 bytes that is a full line of 20 * 6 + 2 = 122,
        // then 3 * 6 = 18, then 2: 142 characters.
        EXPECT_EQ(written.text + "};", c.expected);
        EXPECT_EQ(written.count, c.count);
        EXPECT_EQ(kClassicEntries.TextLength(c.count) + 2, c.expected.size());
    }
}

// Unlike the classic layout, these two end a partial line as they end a full one. Three bytes as
// entries take 4 characters of indent, 18 of entries less the trimmed space, and 2 for the line
// end: 23. As a literal they take 12 and the 3 of the backslash and line end: 15.
TEST(WriteBody, FirmwareLinesEachEnd) {
    struct Case {
        const char* name;
        const BodyLayout& layout;
        std::string input;
        std::string expected;
    } cases[] = {
        {"entries, none", kFirmwareEntries, "", ""},
        {"entries, partial line", kFirmwareEntries, std::string("\x00\x7f\x80", 3), "    0x00, 0x7f, 0x80,\r\n"},
        {"entries, full line and one more", kFirmwareEntries, test::Counting(21),
         "    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
         "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13,\r\n"
         "    0x14,\r\n"},
        {"literal, none", kFirmwareLiteral, "", ""},
        {"literal, partial line", kFirmwareLiteral, std::string("\x00\x7f\x80", 3), "\\x00\\x7f\\x80\\\r\n"},
        {"literal, full line and one more", kFirmwareLiteral, test::Counting(24) + "\xff",
         "\\x00\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0a\\x0b"
         "\\x0c\\x0d\\x0e\\x0f\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\\r\n"
         "\\xff\\\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = Write(c.layout, c.input, c.input.size());
        EXPECT_EQ(written.text, c.expected);
        EXPECT_EQ(c.layout.TextLength(c.input.size()), c.expected.size());
    }
}

// A file that ends before the count is written as far as it goes, never
// repeating a byte, and its last line still ends as the layout says.
TEST(WriteBody, StopsWhereTheSourceEnds) {
    for (const auto& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const Written written = Write(l.layout, "\x01\x02\x03", 0xFFFFFFFF);
        EXPECT_EQ(written.text, Reference(l.layout, "\x01\x02\x03"));
        // The result is the number of bytes written, not the number asked for.
        EXPECT_EQ(written.count, 3u);
    }
}

// The table and, where the processor has it, the vector formatter each write
// every byte value as the rules say, in every layout.
TEST(FullLineFormatters, EveryByteValue) {
    for (const auto& l : kLayouts) {
        // At 20 bytes a line, 13 lines hold 260 bytes, enough for all 256 values; 12 lines would
        // stop at 240.
        const std::size_t lines = 13;
        const std::string input = test::Counting(lines * l.layout.bytesPerLine);
        const struct {
            const char* name;
            FullLineFormatter format;
        } formatters[] = {{"table", FormatFullLinesWithTable}, {"chosen", ChooseFullLineFormatter(l.layout)}};
        for (const auto& formatter : formatters) {
            SCOPED_TRACE(std::string(l.name) + ", " + formatter.name);
            // The formatter needs kFormatterSlack characters of room beyond the text itself. It
            // returns the end of what it wrote, and the string is cut there before comparing.
            std::string text(lines * l.layout.FullLineLength() + kFormatterSlack, '\0');
            char* end =
                formatter.format(l.layout, reinterpret_cast<const unsigned char*>(input.data()), lines, text.data());
            text.resize(static_cast<std::size_t>(end - text.data()));
            EXPECT_EQ(text, Reference(l.layout, input));
        }
    }
}

// 4000 and 8000 bytes: exactly one and two full groups of assembler lines,
// with no break after the last.
TEST(WriteBody, OneProgressStepPer5000Bytes) {
    // Only completed steps count, so the expected number is bytes / 5000 rounded down: 4999 gives
    // 0, 12345 gives 2 and 600001 gives 120, whatever the layout.
    const struct {
        std::size_t bytes;
        int steps;
    } cases[] = {{0, 0}, {4000, 0}, {4999, 0}, {5000, 1}, {8000, 1}, {12345, 2}, {600001, 120}};
    for (const auto& l : kLayouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(c.bytes));
            const std::string input = test::Counting(c.bytes);
            const Written written = Write(l.layout, input, c.bytes);
            EXPECT_EQ(written.steps, c.steps);
            // Long inputs cross the writer's internal blocks; the text must not show it.
            EXPECT_EQ(written.text, Reference(l.layout, input));
            EXPECT_EQ(l.layout.TextLength(c.bytes), written.text.size());
        }
    }
}

}  // namespace
}  // namespace quendrel
