/*
 * Works out a text's exact length from its layout, without formatting any byte.
 */
#include "core/header/body_layout.h"

namespace quendrel {

// For 45 bytes in kClassicEntries, 2 lines of 122 characters and 5 entries of 6 make 274.
std::uint64_t BodyLayout::TextLength(std::uint64_t count) const {
    const std::uint64_t lines = count / bytesPerLine;
    const std::uint64_t rest = count % bytesPerLine;
    std::uint64_t length = lines * FullLineLength() + rest * EntryLength();
    if (rest != 0 && frameLastLine) length += prefix.size() + suffix.size() - trim;
    return length + GroupBreaks(lines + (rest != 0 ? 1 : 0)) * groupBreak.size();
}

}  // namespace quendrel
