#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quendrel {

// Where the export reads the input from: a file, or memory in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Fills as much of `buffer` as the source can; returns the count, which is
    // less than the buffer's size only at the end of the source. Raises
    // FileError when the read fails.
    virtual std::size_t Read(std::span<unsigned char> buffer) = 0;

    // Moves to an absolute offset; reads past the end then deliver nothing.
    virtual void Seek(std::uint64_t offset) = 0;

    // The source's length in bytes as it is now. Raises FileError when it
    // cannot be found out.
    virtual std::uint64_t Size() = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::size_t Read(std::span<unsigned char> buffer) override;
    void Seek(std::uint64_t offset) override;
    std::uint64_t Size() override { return bytes_.size(); }

private:
    std::span<const unsigned char> bytes_;
    std::size_t position_ = 0;
};

}  // namespace quendrel
