/*
 * Serves reads from a span of memory, through a position that Read advances and Seek sets.
 */
#include "core/files/byte_source.h"

#include <algorithm>

namespace quendrel {

std::size_t MemorySource::Read(std::span<unsigned char> buffer) {
    const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
}

void MemorySource::Seek(std::uint64_t offset) {
    // Held at the end so that the subtraction in Read cannot wrap: seeking to 50 in 10 bytes gives
    // 10.
    position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
}

}  // namespace quendrel
