#include "convert/spool_file.h"

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace quendrel {
namespace {

[[noreturn]] void Fail() { throw std::runtime_error("cannot keep the converted samples in a temporary file"); }

}  // namespace

SpoolFile::SpoolFile() {
    static std::atomic<unsigned> made{0};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) Fail();
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        path_ = folder / ("quendrel-" + std::to_string(getpid()) + "-" + std::to_string(made++) + ".samples");
        // "x": made here, never an existing file taken over.
        file_ = std::fopen(path_.string().c_str(), "wbx");
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) Fail();
}

SpoolFile::~SpoolFile() {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void SpoolFile::Append(std::span<const unsigned char> bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
    size_ += bytes.size();
}

void SpoolFile::Finish() {
    std::FILE* closing = file_;
    file_ = nullptr;
    if (std::fclose(closing) != 0) Fail();
}

}  // namespace quendrel
