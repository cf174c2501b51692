#pragma once

#include "core/header/header_text.h"

namespace quendrel {

// The dialog's header: the banner listing the first 44 bytes of the file,
// "#include <stdio.h>", and "const unsigned char NAME[] = {" with 20 entries a
// line, closed by "};" at the very end of the file. One sound only.
class ClassicHeader final : public HeaderText {
public:
    std::string Head(std::span<const Sound> sounds) const override;
    std::string ArrayHead(const Sound& sound) const override;
    const BodyLayout& Body() const override { return kClassicEntries; }
    std::string ArrayTail(const Sound& sound) const override;
    std::string Tail(std::span<const Sound> sounds) const override;
};

}  // namespace quendrel
