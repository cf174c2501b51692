#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "byte_sink.h"

namespace quendrel {

// The export's output. The text goes to a temporary file in the output's
// folder and replaces the output name only when Commit succeeds, so a failed
// export leaves any earlier file of that name exactly as it was and nothing of
// its own behind.
class OutputFile final : public ByteSink {
public:
    // Returns null when the temporary file cannot be created, or when an
    // existing file of the output name may not be replaced: read-only (also
    // for root), a folder, or held open by another program.
    static std::unique_ptr<OutputFile> Create(const std::filesystem::path& path);

    // Discards the temporary file unless Commit succeeded.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const char> bytes) override;

    // Asks the file system to set aside `bytes` at once, which makes long
    // exports markedly cheaper than growing the file write by write. Changes
    // neither the size nor any outcome. What the writes did not use is given
    // back by Commit, and with the temporary file on every other path.
    void Reserve(std::uint64_t bytes);

    // Closes the temporary file and moves it over the output name. Any failure
    // raises FileError(DiskFull) with the output's path.
    void Commit();

private:
    struct Handle;
    OutputFile(std::filesystem::path path, std::filesystem::path temporary, std::unique_ptr<Handle> handle);

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::unique_ptr<Handle> handle_;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
    bool committed_ = false;
};

}  // namespace quendrel
