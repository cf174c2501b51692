/*
 * Adds up a header's length from its built head, tail and array pieces, asking Body for each
 * array's text length.
 */
#include "core/header/header_text.h"

namespace quendrel {

std::uint64_t HeaderText::Length(std::span<const Sound> sounds) const {
    std::uint64_t length = Head(sounds).size() + Tail(sounds).size();
    for (const Sound& sound : sounds) {
        length += ArrayHead(sound).size() + Body().TextLength(sound.length) + ArrayTail(sound).size();
    }
    return length;
}

}  // namespace quendrel
