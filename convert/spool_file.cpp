#include "spool_file.h"

#include <stdexcept>

namespace quendrel {
namespace {

[[noreturn]] void Fail() { throw std::runtime_error("cannot keep the converted samples in a temporary file"); }

}  // namespace

SpoolFile::SpoolFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) Fail();
}

SpoolFile::~SpoolFile() { std::fclose(file_); }

void SpoolFile::Append(std::span<const unsigned char> bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
    size_ += bytes.size();
}

std::size_t SpoolFile::Read(std::span<unsigned char> buffer) {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (count < buffer.size() && std::ferror(file_)) Fail();
    return count;
}

void SpoolFile::Seek(std::uint64_t offset) {
    if (std::fflush(file_) != 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) Fail();
}

}  // namespace quendrel
