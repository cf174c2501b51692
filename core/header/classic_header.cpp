/*
 * Wraps one sound's entries in fixed text; the banner comes from the first sound's header bytes.
 */
#include "core/header/classic_header.h"

#include "core/header/banner.h"

namespace quendrel {

std::string ClassicHeader::Head(std::span<const Sound> sounds) const {
    // front() on an empty span is undefined, so no sounds means no banner.
    return sounds.empty() ? std::string() : FormatBanner(sounds.front().header);
}

std::string ClassicHeader::ArrayHead(const Sound& sound) const {
    return "#include <stdio.h>\r\nconst unsigned char " + sound.name + "[] = {\r\n";
}

std::string ClassicHeader::ArrayTail(const Sound& /*sound*/) const { return "};"; }

std::string ClassicHeader::Tail(std::span<const Sound> /*sounds*/) const { return {}; }

}  // namespace quendrel
