#pragma once

#include <cstdint>
#include <optional>

#include "core/files/byte_source.h"

namespace quendrel {

// Where the sample bytes are: their offset in the file and the data chunk's
// own size field, which is the count to export.
struct SampleData {
    std::uint64_t offset;
    std::uint32_t size;
    bool operator==(const SampleData&) const = default;
};

// How many of the `data.size` sample bytes from `data.offset` on the source
// holds: fewer where it ends first.
std::uint64_t HeldSampleBytes(ByteSource& source, const SampleData& data);

// Scans at most the first 100 bytes for four consecutive bytes from {d, a, t}
// ("data", but also "tata" or "adda"). The 4-byte size field follows the run;
// a run whose size field is cut off by the end of the source counts as none.
std::optional<SampleData> FindDataMarker(ByteSource& source);

// Walks the RIFF chunks from offset 12 (each: 4-byte id, 4-byte size, body
// padded to an even length) to the first "data" chunk whose 8-byte header lies
// within the source. Only for sources that start with "RIFF" and hold "WAVE"
// at offset 8; a chunk that runs past the end ends the walk with nothing.
std::optional<SampleData> FindDataChunk(ByteSource& source);

// The chunk walk, then the marker scan when the walk finds nothing. Leaves the
// source positioned at the first sample byte when it finds data.
std::optional<SampleData> LocateSampleData(ByteSource& source);

}  // namespace quendrel
