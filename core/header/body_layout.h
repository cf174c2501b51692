#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quendrel {

// How the sample bytes of one array are laid out as text, line by line: each
// line is `prefix`, then one entry per byte, then `suffix`, each at most 8
// characters (the formatters store each as 8 bytes at once). The last entry
// of a line loses its final `trim` characters (the blank after a comma).
struct BodyLayout {
    enum class Entry {
        Hex,      // "0x%02x, ": 6 characters, initializer list entries
        Escape,   // "\x%02x": 4 characters, inside a string literal
    };
    Entry entry;
    std::size_t bytesPerLine;
    std::string_view prefix;
    std::string_view suffix;
    std::size_t trim;
    // Whether a last line of fewer bytes than a full one is framed by prefix
    // and suffix like every other line; otherwise it is its bare entries.
    bool frameLastLine;
    // Lines come in groups of this many, `groupBreak` between two groups
    // (not after the last); 0: one group.
    std::size_t linesPerGroup = 0;
    std::string_view groupBreak = {};

    std::size_t EntryLength() const { return entry == Entry::Hex ? 6 : 4; }
    std::size_t FullLineLength() const {
        return prefix.size() + bytesPerLine * EntryLength() - trim + suffix.size();
    }
    // The exact length of the text of `count` bytes.
    std::uint64_t TextLength(std::uint64_t count) const;
    // The group breaks among `lines` lines.
    std::uint64_t GroupBreaks(std::uint64_t lines) const {
        return linesPerGroup == 0 || lines == 0 ? 0 : (lines - 1) / linesPerGroup;
    }
};

// The dialog's array: 20 entries a line with the blank after every comma, CR LF
// after each full line and nothing after the last, partial, one.
inline constexpr BodyLayout kClassicEntries{BodyLayout::Entry::Hex, 20, "", "\r\n", 0, false};
// Firmware arrays: indented lines of 20 entries, no trailing blank.
inline constexpr BodyLayout kFirmwareEntries{BodyLayout::Entry::Hex, 20, "    ", "\r\n", 1, true};
// Firmware string literals: one literal whose lines of 24 escapes, 97
// characters, are joined by a backslash at each line's end. One long literal
// compiles markedly faster than as many short ones as it has lines.
inline constexpr BodyLayout kFirmwareLiteral{BodyLayout::Entry::Escape, 24, "", "\\\r\n", 0, true};
// Firmware assembler data (--far): lines of 20 entries in .byte statements,
// each a string of a top-level __asm__. A string literal may be at most
// 32,767 bytes for avr-gcc 14, so every 200 lines (about 25,000 bytes) one
// statement ends and the next begins, through the macros the header
// defines for the sound.
inline constexpr BodyLayout kFirmwareAssembler{BodyLayout::Entry::Hex, 20, "\".byte ", "\\n\"\r\n", 2, true, 200,
                                               "QUENDREL_FAR__CLOSE);\r\n__asm__(QUENDREL_FAR__OPEN\r\n"};

}  // namespace quendrel
