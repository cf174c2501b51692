#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "byte_source.h"

namespace quendrel {

// Converted samples on their way into a header, in an unnamed temporary file:
// the header's constants need the count before the array, and memory must not
// grow with the sound. Written first, then read as a ByteSource.
class SpoolFile final : public ByteSource {
public:
    // Raises std::runtime_error when no temporary file can be made.
    SpoolFile();
    ~SpoolFile() override;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Raises std::runtime_error when the bytes cannot all be written.
    void Append(std::span<const unsigned char> bytes);

    std::size_t Read(std::span<unsigned char> buffer) override;
    void Seek(std::uint64_t offset) override;
    std::uint64_t Size() override { return size_; }

private:
    std::FILE* file_;
    std::uint64_t size_ = 0;
};

}  // namespace quendrel
