/*
 * Chooses a header's text class by style, with FirmwareHeader for all but Classic, and measures a
 * header without reading its sample bytes.
 */
#include "header_text.h"

#include "classic_header.h"
#include "firmware_header.h"

namespace quendrel {

std::unique_ptr<HeaderText> HeaderText::For(const HeaderFormat& format) {
    if (format.style == HeaderFormat::Style::Classic) return std::make_unique<ClassicHeader>();
    return std::make_unique<FirmwareHeader>(format);
}

std::uint64_t HeaderText::Length(std::span<const Sound> sounds) const {
    // With no sounds, this sum is already the whole length.
    std::uint64_t length = Head(sounds).size() + Tail(sounds).size();
    for (const Sound& sound : sounds) {
        length += ArrayHead(sound).size() + Body().TextLength(sound.length) + ArrayTail(sound).size();
    }
    return length;
}

}  // namespace quendrel
