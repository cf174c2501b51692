#include "core/wave/sample_loop.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/wave/riff_chunks.h"
#include "core/wave/wave_header.h"

namespace quendrel {
namespace {

// dwManufacturer ... cbSamplerData: nine little-endian 32-bit fields, the
// loop count eighth; then cSampleLoops records of six fields, dwStart and
// dwEnd third and fourth.
constexpr std::uint64_t kSamplerHeader = 36;
constexpr std::uint64_t kLoopCountAt = 28;
constexpr std::uint64_t kLoopRecord = 24;
constexpr std::uint64_t kStartInRecord = 8;
constexpr std::uint64_t kEndInRecord = 12;

// `frame` at `toRate` instead of `fromRate`, to the nearest frame, a half
// up. In two steps so that no product passes 64 bits for any 32-bit rates;
// a frame past any sound's end stays past it.
std::uint64_t ScaleFrame(std::uint64_t frame, std::uint32_t fromRate, std::uint32_t toRate) {
    if (frame / fromRate > std::numeric_limits<std::uint64_t>::max() / 2 / toRate) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    const std::uint64_t whole = frame / fromRate * toRate;
    const std::uint64_t part = frame % fromRate * toRate;  // under 2^64: both factors under 2^32
    const std::uint64_t rest = part % fromRate;
    return whole + part / fromRate + (rest >= fromRate - rest ? 1 : 0);
}

}  // namespace

std::optional<SampleLoop> ReadSampleLoop(ByteSource& source) {
    RiffChunkWalker chunks(source);
    while (const auto chunk = chunks.Next()) {
        if (!chunk->Is("smpl")) continue;
        if (chunk->size < kSamplerHeader + kLoopRecord) return std::nullopt;
        std::array<unsigned char, kSamplerHeader + kLoopRecord> bytes{};
        source.Seek(chunk->bodyOffset);
        if (source.Read(bytes) != bytes.size()) return std::nullopt;
        const std::uint64_t loops = ReadLittleEndian32(&bytes[kLoopCountAt]);
        if (loops == 0 || chunk->size < kSamplerHeader + loops * kLoopRecord) return std::nullopt;
        const unsigned char* record = &bytes[kSamplerHeader];
        return SampleLoop{ReadLittleEndian32(record + kStartInRecord),
                          std::uint64_t{ReadLittleEndian32(record + kEndInRecord)} + 1};
    }
    return std::nullopt;
}

std::optional<SampleLoop> LoopWithin(SampleLoop loop, std::uint64_t frames) {
    if (loop.first < loop.end && loop.end <= frames) return loop;
    return std::nullopt;
}

std::optional<SampleLoop> ScaleLoop(SampleLoop loop, std::uint32_t fromRate, std::uint32_t toRate,
                                    std::uint64_t frames) {
    if (frames == 0 || fromRate == 0 || toRate == 0) return std::nullopt;
    SampleLoop scaled;
    scaled.end = std::min(ScaleFrame(loop.end, fromRate, toRate), frames);
    scaled.first = std::min(ScaleFrame(loop.first, fromRate, toRate), scaled.end);
    if (scaled.first == scaled.end) {
        if (scaled.end < frames) {
            ++scaled.end;
        } else {
            scaled.first = scaled.end - 1;
        }
    }
    return scaled;
}

}  // namespace quendrel
