#pragma once

#include <cstdint>
#include <optional>

#include "byte_source.h"

namespace quendrel {

// Where the sample bytes are: their offset in the file and the data chunk's
// own size field, which is the count to export.
struct SampleData {
    std::uint64_t offset;
    std::uint32_t size;
    bool operator==(const SampleData&) const = default;
};

// Scans at most the first 100 bytes for four consecutive bytes from {d, a, t}
// ("data", but also "tata" or "adda"). The 4-byte size field follows the run;
// a run whose size field is cut off by the end of the source counts as none.
std::optional<SampleData> FindDataMarker(ByteSource& source);

// Walks the RIFF chunks from offset 12 to the first "data" chunk. Only for
// sources that start with "RIFF" and hold "WAVE" at offset 8.
std::optional<SampleData> FindDataChunk(ByteSource& source);

// The marker scan, then the chunk walk when the scan finds nothing. Leaves the
// source positioned at the first sample byte when it finds data.
std::optional<SampleData> LocateSampleData(ByteSource& source);

}  // namespace quendrel
