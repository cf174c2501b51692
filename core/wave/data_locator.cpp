/*
 * Finds where the sample bytes start and how many the file claims. The chunk walk and the marker
 * scan both yield a SampleData; HeldSampleBytes then cuts its claimed size down to what the source
 * can hold.
 */
#include "core/wave/data_locator.h"

#include <algorithm>
#include <array>

#include "core/wave/riff_chunks.h"
#include "core/wave/wave_header.h"

namespace quendrel {
namespace {

constexpr std::size_t kScanLimit = 100;
constexpr std::size_t kSizeFieldLength = 4;

bool IsMarkerByte(unsigned char byte) { return byte == 'd' || byte == 'a' || byte == 't'; }

}  // namespace

std::uint64_t HeldSampleBytes(ByteSource& source, const SampleData& data) {
    const std::uint64_t length = source.Size();
    // The comparison keeps the unsigned subtraction from wrapping. A 1000-byte source with data at
    // 44 claiming 2000 bytes holds 956.
    return length > data.offset ? std::min<std::uint64_t>(length - data.offset, data.size) : 0;
}

std::optional<SampleData> FindDataMarker(ByteSource& source) {
    // Four bytes beyond the scan limit, so a run ending at byte 99 still has its size field in the
    // buffer.
    std::array<unsigned char, kScanLimit + kSizeFieldLength> bytes{};
    source.Seek(0);
    const std::size_t delivered = source.Read(bytes);
    const std::size_t scanned = std::min(delivered, kScanLimit);
    int run = 0;
    for (std::size_t i = 0; i < scanned; ++i) {
        // For "data" at 36 to 39 after a non-marker byte, the run reaches 4 at i = 39: size field
        // at 40, samples at 44.
        run = IsMarkerByte(bytes[i]) ? run + 1 : 0;
        if (run < 4) continue;
        const std::size_t sizeField = i + 1;
        if (sizeField + kSizeFieldLength > delivered) return std::nullopt;
        return SampleData{sizeField + kSizeFieldLength, ReadLittleEndian32(&bytes[sizeField])};
    }
    return std::nullopt;
}

std::optional<SampleData> FindDataChunk(ByteSource& source) {
    RiffChunkWalker chunks(source);
    while (const auto chunk = chunks.Next()) {
        if (chunk->Is("data")) return SampleData{chunk->bodyOffset, chunk->size};
    }
    return std::nullopt;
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
