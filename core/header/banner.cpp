/*
 * Builds the fixed comment block that lists a wave header's fields. Each field is first turned
 * into text, numbers in decimal and four-byte identifiers through IdentifierText, and then written
 * as one comment line between two rules. The result depends on the given header alone.
 */
#include "core/header/banner.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace quendrel {
namespace {

constexpr std::string_view kRule =
    "//////////////////////////////////////////////////////////////////////////////////\r\n";
constexpr std::string_view kIntroduction =
    "// Company:  Halvorn\r\n"
    "// Engineer: Dravik\r\n"
    "// \r\n"
    "// Project Name: Quendrel \r\n"
    "// Description: This software will decode the PCM data from a wave file into one c head file as a data "
    "array! \r\n"
    "//              It is originally designed for an esp32 I2S audio project! \r\n"
    "// \r\n"
    "// The decoded canonical wave file format is following: \r\n";
constexpr std::string_view kFieldIndent = "//              ";

// Printable ASCII stays as it is; anything else becomes \xNN, so no input byte
// can break the comment line or the file's ASCII.
std::string IdentifierText(const std::array<unsigned char, 4>& id) {
    std::string text;
    for (const unsigned char byte : id) {
        if (byte >= 0x20 && byte <= 0x7E) {
            text += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two digits and the terminating null; an unsigned byte
            // never needs more than two digits.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// The label only refers to a string literal, which outlives the field; the value is owned because
// it is made for each call.
struct BannerField {
    std::string_view label;
    std::string value;
};

}  // namespace

std::string FormatBanner(const WaveHeader& h) {
    // The order here is the order of the lines in the banner. The array size is part of the line
    // count: 2 rules, 8 introduction lines and 13 fields make 23.
    const std::array<BannerField, 13> fields{{
        {"riff ID", IdentifierText(h.riffID)},
        {"fileSize", std::to_string(h.fileSize)},
        {"Format", IdentifierText(h.Format)},
        {"fmt", IdentifierText(h.fmt)},
        {"fmtChunkSize", std::to_string(h.fmtChunkSize)},
        {"AudioFormat", std::to_string(h.AudioFormat)},
        {"NumChannels", std::to_string(h.NumChannels)},
        {"SampleRate", std::to_string(h.SampleRate)},
        {"ByteRate", std::to_string(h.ByteRate)},
        {"BlockAlign", std::to_string(h.BlockAlign)},
        {"BitsPerSample", std::to_string(h.BitsPerSample)},
        {"dataID", IdentifierText(h.dataID)},
        {"dataSize", std::to_string(h.dataSize)},
    }};
    std::string banner;
    banner += kRule;
    banner += kIntroduction;
    for (const BannerField& field : fields) {
        banner += kFieldIndent;
        banner += field.label;
        banner += " = ";
        banner += field.value;
        banner += "\r\n";
    }
    banner += kRule;
    // The rule has ended its own line already, so these two line ends give two empty lines.
    banner += "\r\n\r\n";
    return banner;
}

}  // namespace quendrel
