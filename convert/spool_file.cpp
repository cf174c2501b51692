/*
 * Keeps bytes in a uniquely named temporary file from construction to destruction. Appends go
 * through the one writing stream until Finish closes it; from then on file_ is null and readers
 * open streams of their own by path.
 */
#include "convert/spool_file.h"

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace quendrel {
namespace {

[[noreturn]] void Fail() { throw std::runtime_error("cannot keep the converted samples in a temporary file"); }

// Makes the file at `path` and opens it for writing; never takes over one
// that is there (errno EEXIST). The Windows C library has no "x" mode and
// takes paths in UTF-16.
std::FILE* CreateNew(const std::filesystem::path& path) {
#ifdef _WIN32
    const int descriptor = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) _close(descriptor);
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

}  // namespace

SpoolFile::SpoolFile() {
    // Shared by all spool files of the process; with the process id it keeps their names apart,
    // even across threads.
    static std::atomic<unsigned> made{0};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) Fail();
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        path_ = folder / ("quendrel-" + std::to_string(getpid()) + "-" + std::to_string(made++) + ".samples");
        file_ = CreateNew(path_);
        // Only a name already taken, perhaps left by an earlier process with the same id, is worth
        // another try; other errors would just repeat.
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) Fail();
}

std::FILE* SpoolFile::OpenForReading() const {
#ifdef _WIN32
    return _wfopen(path_.c_str(), L"rb");
#else
    return std::fopen(path_.c_str(), "rb");
#endif
}

SpoolFile::~SpoolFile() {
    // Closed before removal, since Windows does not remove a file the C library holds open.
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
    // Cleared before the close, so that the destructor does not close the stream again if Fail
    // throws.
    file_ = nullptr;
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(closing) != 0) Fail();
}

}  // namespace quendrel
