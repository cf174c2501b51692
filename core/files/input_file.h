#pragma once

#include <filesystem>
#include <memory>

#include "core/files/byte_source.h"
#include "core/files/file_error.h"

namespace quendrel {

// A file opened for reading without sharing: on Windows another program that
// holds it open keeps us out, and we keep others out while we read. A folder
// is not a file and cannot be opened.
class InputFile final : public ByteSource {
public:
    // Returns null when the file cannot be opened, and then puts what the
    // system said into `failure` when it is given (a folder is EISDIR on
    // POSIX; Windows refuses one with its own error).
    static std::unique_ptr<InputFile> Open(const std::filesystem::path& path, SystemError* failure = nullptr);

    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(std::span<unsigned char> buffer) override;
    void Seek(std::uint64_t offset) override;
    std::uint64_t Size() override;

private:
    struct Handle;
    InputFile(std::filesystem::path path, std::unique_ptr<Handle> handle);

    std::filesystem::path path_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace quendrel
