#include "core/wave/wave_format.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/wave/riff_chunks.h"
#include "core/wave/wave_header.h"

namespace quendrel {
namespace {

// KSDATAFORMAT_SUBTYPE_* GUIDs are {tag-0000-0010-8000-00aa00389b71}: the
// bytes after the first four, as stored in the file.
constexpr std::array<unsigned char, 12> kSubFormatTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                          0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t kFormatLength = 16;
constexpr std::size_t kExtensibleLength = 40;
constexpr std::size_t kLargestFormat = 1 << 16;

}  // namespace

std::optional<WaveFormat> DecodeWaveFormat(std::span<const unsigned char> body) {
    if (body.size() < kFormatLength) return std::nullopt;
    const unsigned char* b = body.data();
    WaveFormat format;
    format.formatTag = ReadLittleEndian16(b);
    format.channels = ReadLittleEndian16(b + 2);
    format.sampleRate = ReadLittleEndian32(b + 4);
    format.byteRate = ReadLittleEndian32(b + 8);
    format.blockAlign = ReadLittleEndian16(b + 12);
    format.bitsPerSample = ReadLittleEndian16(b + 14);
    format.encoding = format.formatTag;
    // The sub-format GUID sits at 24..39; a GUID outside the family of format
    // tags leaves the encoding "extensible".
    if (format.formatTag == kFormatExtensible && body.size() >= kExtensibleLength &&
        std::memcmp(b + 28, kSubFormatTail.data(), kSubFormatTail.size()) == 0 && b[26] == 0 && b[27] == 0) {
        format.encoding = ReadLittleEndian16(b + 24);
    }
    return format;
}

std::string EncodingName(std::uint16_t encoding) {
    switch (encoding) {
        case 0x0001: return "PCM";
        case 0x0002: return "MS ADPCM";
        case 0x0003: return "IEEE float";
        case 0x0006: return "A-law";
        case 0x0007: return "u-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG";
        case 0x0055: return "MPEG layer 3";
        case kFormatExtensible: return "extensible";
        default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "format 0x%04x", static_cast<unsigned>(encoding));
    return text;
}

WaveChunksRead ReadWaveChunks(ByteSource& source) {
    RiffChunkWalker chunks(source);
    if (!chunks.IsRiffWave()) return {std::nullopt, "not a RIFF/WAVE file"};
    std::optional<WaveFormat> format;
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("fmt ")) {
            std::vector<unsigned char> body(std::min<std::size_t>(chunk->size, kLargestFormat));
            source.Seek(chunk->bodyOffset);
            body.resize(source.Read(body));
            format = DecodeWaveFormat(body);
            if (!format) return {std::nullopt, "the \"fmt \" chunk is shorter than 16 bytes"};
        } else if (chunk->Is("data")) {
            if (!format) return {std::nullopt, "no \"fmt \" chunk before the \"data\" chunk"};
            return {WaveChunks{*format, SampleData{chunk->bodyOffset, chunk->size}}, {}};
        }
    }
    return {std::nullopt, "no \"data\" chunk"};
}

}  // namespace quendrel
