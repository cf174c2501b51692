/*
 * Reads a wave file's format and works out how many frames its data holds. ReadWaveChunks walks
 * the chunks up to "data", decoding "fmt " and "fact" on the way; the format, byte count and fact
 * count it gathers are what CountFrames takes. Failures come back as an empty result with a reason
 * in words, not as exceptions.
 */
#include "core/wave/wave_format.h"

#include <algorithm>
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
// Caps the buffer for a "fmt " body, so a size field near 4 GB does not cause an allocation of
// that size.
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
        // The tag is the low half of the GUID's first 32-bit field; the condition above required
        // the high half, bytes 26 and 27, to be zero.
        format.encoding = ReadLittleEndian16(b + 24);
    }
    // cbSize at 16, then the ADPCM formats' frames per block.
    const bool adpcm = format.encoding == kFormatImaAdpcm || format.encoding == kFormatMsAdpcm;
    // The field is taken only if the body reaches byte 19 and cbSize claims at least its two
    // bytes; otherwise samplesPerBlock stays 0 and CountFrames computes the figure from the block
    // align.
    if (adpcm && format.formatTag != kFormatExtensible && body.size() >= 20 && ReadLittleEndian16(b + 16) >= 2) {
        format.samplesPerBlock = ReadLittleEndian16(b + 18);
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
        case kFormatQoa: return "QOA";
        case kFormatExtensible: return "extensible";
        default: break;
    }
    // The longest text, such as "format 0x1234", takes 13 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "format 0x%04x", static_cast<unsigned>(encoding));
    return text;
}

FrameCount CountFrames(const WaveFormat& format, std::uint64_t dataBytes, std::optional<std::uint32_t> factFrames) {
    FrameCount count;
    const std::uint64_t align = format.blockAlign, channels = format.channels;
    // Guards the divisions below; the result is 0 frames with perBlock 1.
    if (align == 0) return count;
    const std::uint64_t blocks = dataBytes / align, rest = dataBytes % align;
    // The frames of a block of `bytes`: its header's frames, then the codes.
    std::uint64_t (*inBlock)(std::uint64_t bytes, std::uint64_t channels) = nullptr;
    if (format.encoding == kFormatImaAdpcm && format.bitsPerSample == 4) {
        // A 4-byte header a channel (its sample the first frame), then 4 bytes
        // a channel in turn, 8 frames each; a mono block's codes go byte by byte.
        inBlock = [](std::uint64_t bytes, std::uint64_t channels) -> std::uint64_t {
            if (bytes < 4 * channels) return 0;
            const std::uint64_t codes = bytes - 4 * channels;
            // A 256-byte mono block has 252 code bytes: 1 + 504 = 505 frames. A 512-byte stereo
            // block has 504, or 63 whole groups of 8: again 505. An incomplete stereo group counts
            // for nothing.
            return 1 + (channels == 1 ? 2 * codes : 8 * (codes / (4 * channels)));
        };
    } else if (format.encoding == kFormatMsAdpcm && format.bitsPerSample == 4) {
        // A 7-byte header a channel holding two frames, then a nibble a sample.
        inBlock = [](std::uint64_t bytes, std::uint64_t channels) -> std::uint64_t {
            // A 256-byte mono block gives 2 + 2 * 249 = 500 frames, and a 512-byte stereo block 2
            // + 996 / 2 = 500.
            return bytes < 7 * channels ? 0 : 2 + 2 * (bytes - 7 * channels) / channels;
        };
    }
    // Zero channels must stop here too, since the block formulas divide by the channel count.
    if (inBlock == nullptr || channels == 0) {
        count.frames = blocks;
        return count;
    }
    const std::uint64_t perBlock = format.samplesPerBlock != 0 ? format.samplesPerBlock : inBlock(align, channels);
    count.perBlock = static_cast<std::uint32_t>(perBlock);
    // Mono IMA with 256-byte blocks and 600 data bytes: two blocks of 505, then 88 bytes giving 1
    // + 2 * 84 = 169, in all 1179. The min keeps a partial block from counting more than a full
    // one when the chunk states a smaller perBlock.
    count.frames = blocks * perBlock + std::min(inBlock(rest, channels), perBlock);
    // The fact count can only lower the result: it trims the padding of the last block, but a
    // claim of 5000 against 1179 stays 1179.
    if (factFrames) count.frames = std::min<std::uint64_t>(*factFrames, count.frames);
    return count;
}

WaveChunksRead ReadWaveChunks(ByteSource& source) {
    RiffChunkWalker chunks(source);
    if (!chunks.IsRiffWave()) return {std::nullopt, "not a RIFF/WAVE file"};
    std::optional<WaveFormat> format;
    std::optional<std::uint32_t> factFrames;
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("fmt ")) {
            std::vector<unsigned char> body(std::min<std::size_t>(chunk->size, kLargestFormat));
            source.Seek(chunk->bodyOffset);
            // Shrinks the body to the bytes delivered, so a chunk cut off by the end of the source
            // is judged by its real length.
            body.resize(source.Read(body));
            // A later "fmt " chunk ahead of the data replaces an earlier one.
            format = DecodeWaveFormat(body);
            if (!format) return {std::nullopt, "the \"fmt \" chunk is shorter than 16 bytes"};
        } else if (chunk->Is("fact") && chunk->size >= 4) {
            std::array<unsigned char, 4> count{};
            source.Seek(chunk->bodyOffset);
            // A count cut short is ignored, leaving whatever was known before.
            if (source.Read(count) == count.size()) factFrames = ReadLittleEndian32(count.data());
        } else if (chunk->Is("data")) {
            if (!format) return {std::nullopt, "no \"fmt \" chunk before the \"data\" chunk"};
            return {WaveChunks{*format, SampleData{chunk->bodyOffset, chunk->size}, factFrames}, {}};
        }
    }
    return {std::nullopt, "no \"data\" chunk"};
}

}  // namespace quendrel
