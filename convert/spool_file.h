#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace quendrel {

// Converted samples on their way into a header, in a temporary file: the
// header's constants need the count before the array, and memory must not
// grow with the sound. Written first and closed, then opened again when the
// header's turn comes to them, so that a header of hundreds of converted
// sounds holds no descriptor for each. The file is removed with this object.
class SpoolFile {
public:
    // Makes the temporary file in the system's temporary folder. Raises
    // std::runtime_error when it cannot.
    SpoolFile();
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Raises std::runtime_error when the bytes cannot all be written.
    void Append(std::span<const unsigned char> bytes);

    // Closes the file once every byte is in; raises std::runtime_error when
    // the close reports an error. Nothing may be appended after it.
    void Finish();

    // Opens the finished file for reading, or returns nullptr.
    std::FILE* OpenForReading() const;

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t size() const { return size_; }

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace quendrel
