#pragma once

#include <array>
#include <cstddef>

namespace quendrel {

// The text of each byte value as an array entry, padded to 8 or 4 bytes so
// that each is stored with one fixed-size write; the padding past an entry is
// overwritten by whatever follows it.
inline constexpr std::size_t kEntryStore = 8;

using EntryTable = std::array<std::array<char, kEntryStore>, 256>;

namespace detail {
constexpr char kDigits[] = "0123456789abcdef";
}

// "0x%02x, ": 6 characters.
constexpr EntryTable MakeHexEntryTable() {
    EntryTable table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        table[value] = {'0', 'x', detail::kDigits[value >> 4], detail::kDigits[value & 15], ',', ' ', '\0', '\0'};
    }
    return table;
}

// "\x%02x": 4 characters, for string literals.
constexpr EntryTable MakeEscapeEntryTable() {
    EntryTable table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        table[value] = {'\\', 'x', detail::kDigits[value >> 4], detail::kDigits[value & 15], '\0', '\0', '\0', '\0'};
    }
    return table;
}

// Aligned so that each entry is one aligned 8-byte load.
alignas(64) inline constexpr EntryTable kHexEntries = MakeHexEntryTable();
alignas(64) inline constexpr EntryTable kEscapeEntries = MakeEscapeEntryTable();

}  // namespace quendrel
