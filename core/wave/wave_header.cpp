/*
 * Decodes the fixed 44-byte header field by field from its byte offsets, and supplies the
 * little-endian readers that the chunk code shares. Assembling values from single bytes makes the
 * result independent of the host's byte order and alignment.
 */
#include "core/wave/wave_header.h"

#include <algorithm>

namespace quendrel {
namespace {

// Values above 2147483647 come out negative: bytes FF FF FF FF give -1.
std::int32_t ReadSigned32(const unsigned char* bytes) {
    return static_cast<std::int32_t>(ReadLittleEndian32(bytes));
}

std::array<unsigned char, 4> ReadIdentifier(const unsigned char* bytes) {
    std::array<unsigned char, 4> id{};
    std::copy_n(bytes, id.size(), id.begin());
    return id;
}

}  // namespace

// The caller must guarantee two readable bytes. 44 AC gives 0xAC44, or 44100.
std::uint16_t ReadLittleEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // would shift into the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The span's fixed extent puts the length requirement in the type, so no offset here needs a
// check.
WaveHeader DecodeWaveHeader(std::span<const unsigned char, kWaveHeaderSize> bytes) {
    const unsigned char* b = bytes.data();
    WaveHeader header{};
    header.riffID = ReadIdentifier(b + 0);
    header.fileSize = ReadSigned32(b + 4);
    header.Format = ReadIdentifier(b + 8);
    header.fmt = ReadIdentifier(b + 12);
    header.fmtChunkSize = ReadSigned32(b + 16);
    header.AudioFormat = ReadLittleEndian16(b + 20);
    header.NumChannels = ReadLittleEndian16(b + 22);
    header.SampleRate = ReadSigned32(b + 24);
    header.ByteRate = ReadSigned32(b + 28);
    header.BlockAlign = ReadLittleEndian16(b + 32);
    header.BitsPerSample = ReadLittleEndian16(b + 34);
    header.dataID = ReadIdentifier(b + 36);
    header.dataSize = ReadSigned32(b + 40);
    return header;
}

bool IsWave(const WaveHeader& header) {
    static constexpr std::array<unsigned char, 4> kWave{'W', 'A', 'V', 'E'};
    return header.Format == kWave;
}

}  // namespace quendrel
