#pragma once

#include "core/header/header_text.h"

namespace quendrel {

// A header for firmware: one include guard, <stdint.h>, struct
// quendrel_sound_v2, and for each sound a comment on what it is, its format
// constants (NAME_SAMPLE_RATE, ...), the array `static const uint8_t
// name[NAME_LENGTH]`, `name_len` and its descriptor `name_sound` (not for
// whole files); optionally a table of every sound. Valid C99 and C++11, quiet under -Wall -Wextra
// -pedantic, and deterministic: no time, no path but the input's file name.
class FirmwareHeader final : public HeaderText {
public:
    explicit FirmwareHeader(HeaderFormat format) : format_(std::move(format)) {}

    std::string Head(std::span<const Sound> sounds) const override;
    std::string ArrayHead(const Sound& sound) const override;
    const BodyLayout& Body() const override {
        return format_.far ? kFirmwareAssembler : format_.literal ? kFirmwareLiteral : kFirmwareEntries;
    }
    std::string ArrayTail(const Sound& sound) const override;
    std::string Tail(std::span<const Sound> sounds) const override;

private:
    HeaderFormat format_;
};

// The include guard of a header holding `sounds` (and the table, if any).
std::string IncludeGuard(std::span<const Sound> sounds, const std::string& table);

// `text` as it may stand in a /* */ comment: printable ASCII, with every byte
// that could end the comment, start another, splice a line or form a trigraph
// (*, /, \, ?) or that is not printable ASCII written as \xNN.
std::string CommentText(std::string_view text);

}  // namespace quendrel
