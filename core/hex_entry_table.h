#pragma once

#include <array>
#include <cstddef>

namespace quendrel {

// The array entry "0x%02x, " of each byte value, 6 characters padded to 8 so
// that each is stored with one 8-byte write; the 2 bytes past an entry are
// overwritten by the next entry or the line end.
inline constexpr std::size_t kHexEntryLength = 6;
inline constexpr std::size_t kHexEntryStore = 8;

using HexEntryTable = std::array<std::array<char, kHexEntryStore>, 256>;

constexpr HexEntryTable MakeHexEntryTable() {
    constexpr char kDigits[] = "0123456789abcdef";
    HexEntryTable table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        table[value] = {'0', 'x', kDigits[value >> 4], kDigits[value & 15], ',', ' ', '\0', '\0'};
    }
    return table;
}

// Aligned so that each entry is one aligned 8-byte load.
alignas(64) inline constexpr HexEntryTable kHexEntries = MakeHexEntryTable();

}  // namespace quendrel
