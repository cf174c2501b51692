#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/header/body_layout.h"
#include "core/header/header_format.h"
#include "core/header/sound.h"

namespace quendrel {

// The text of one header file around the bytes of its arrays. A header is
// Head, then for each sound ArrayHead, its bytes laid out as Body says, and
// ArrayTail, then Tail.
class HeaderText {
public:
    virtual ~HeaderText() = default;
    virtual std::string Head(std::span<const Sound> sounds) const = 0;
    virtual std::string ArrayHead(const Sound& sound) const = 0;
    virtual const BodyLayout& Body() const = 0;
    virtual std::string ArrayTail(const Sound& sound) const = 0;
    virtual std::string Tail(std::span<const Sound> sounds) const = 0;

    // The exact length of the whole header, each sound's array holding its
    // `length` bytes.
    std::uint64_t Length(std::span<const Sound> sounds) const;
};

}  // namespace quendrel
