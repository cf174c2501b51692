/*
 * Finds where a WAV file's samples begin and how many bytes its header claims for them.
 * LocateSampleData walks the RIFF chunks, falls back to a scan of the first bytes, and leaves the
 * source at the first sample. The size is passed on as read, unchecked against the file's length.
 */
#include "data_locator.h"

#include <array>
#include <cstring>

#include "wave_header.h"

namespace quendrel {
namespace {

constexpr std::size_t kScanLimit = 100;
constexpr std::size_t kSizeFieldLength = 4;
constexpr std::size_t kChunkHeaderLength = 8;

bool IsMarkerByte(unsigned char byte) { return byte == 'd' || byte == 'a' || byte == 't'; }

}  // namespace

// Accepts any four bytes in a row drawn from d, a and t, in whatever order. With "data" at 36 to
// 39 the run completes at i = 39, the size is read at 40 and the samples start at 44.
std::optional<SampleData> FindDataMarker(ByteSource& source) {
    // Four bytes beyond the scan, so that a marker ending on its last byte still has its size
    // field.
    std::array<unsigned char, kScanLimit + kSizeFieldLength> bytes{};
    source.Seek(0);
    const std::size_t delivered = source.Read(bytes);
    const std::size_t scanned = std::min(delivered, kScanLimit);
    int run = 0;
    for (std::size_t i = 0; i < scanned; ++i) {
        run = IsMarkerByte(bytes[i]) ? run + 1 : 0;
        if (run < 4) continue;
        const std::size_t sizeField = i + 1;
        if (sizeField + kSizeFieldLength > delivered) return std::nullopt;
        return SampleData{sizeField + kSizeFieldLength, ReadLittleEndian32(&bytes[sizeField])};
    }
    return std::nullopt;
}

std::optional<SampleData> FindDataChunk(ByteSource& source) {
    std::array<unsigned char, 12> riff{};
    source.Seek(0);
    if (source.Read(riff) != riff.size() || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // A 16-byte "fmt " chunk at 12 moves this to 20, then 36; a "data" header there puts the
    // samples at 44.
    std::uint64_t position = riff.size();
    for (;;) {
        std::array<unsigned char, kChunkHeaderLength> chunk{};
        source.Seek(position);
        if (source.Read(chunk) != chunk.size()) return std::nullopt;
        const std::uint32_t size = ReadLittleEndian32(&chunk[4]);
        position += chunk.size();
        if (std::memcmp(chunk.data(), "data", 4) == 0) return SampleData{position, size};
        position += size + (size & 1u);  // bodies are padded to an even length
    }
}

std::optional<SampleData> LocateSampleData(ByteSource& source) {
    // The chunk walk first: the scan also matches letters inside other chunks
    // (a LIST text holding "metadata", a size field that reads "atad").
    std::optional<SampleData> found = FindDataChunk(source);
    if (!found) found = FindDataMarker(source);
    if (found) source.Seek(found->offset);
    return found;
}

}  // namespace quendrel
