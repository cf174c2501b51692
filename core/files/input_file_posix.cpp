/*
 * Opens a file for reading and serves reads, size queries and seeks through one owned descriptor.
 * Open reports failure through its out parameter and a null result, while the other methods raise
 * FileError with the stored path. Read and Seek share the descriptor's file position, so each Read
 * carries on where the last call left it.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/file_error.h"
#include "core/files/input_file.h"

namespace quendrel {
struct InputFile::Handle {
    explicit Handle(int fd) : fd(fd) {}
    // Closes on every path out of Open once the handle exists. Copying is deleted because two
    // owners would close the same descriptor twice.
    ~Handle() { ::close(fd); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd;
};

InputFile::InputFile(std::filesystem::path path, std::unique_ptr<Handle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

InputFile::~InputFile() = default;

std::unique_ptr<InputFile> InputFile::Open(const std::filesystem::path& path, SystemError* failure) {
    const auto fail = [failure](SystemError why) {
        if (failure != nullptr) *failure = why;
        return nullptr;
    };
    if (path.empty()) return fail(SystemError(ENOENT));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(SystemError::Last());
    auto handle = std::make_unique<Handle>(fd);
    struct stat status {};
    // The argument of fail is evaluated before handle is destroyed, so the close cannot overwrite
    // the errno being reported.
    if (::fstat(fd, &status) != 0) return fail(SystemError::Last());
    // POSIX opens a folder for reading; its reads would fail with EISDIR.
    if (S_ISDIR(status.st_mode)) return fail(SystemError(EISDIR));
    return std::unique_ptr<InputFile>(new InputFile(path, std::move(handle)));
}

// Loops because read may deliver less than asked before the end of the file. A result shorter than
// the buffer therefore means the end was reached.
std::size_t InputFile::Read(std::span<unsigned char> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = ::read(handle_->fd, buffer.data() + filled, buffer.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            throw FileError(SystemError::Last().Cause(), path_);
        }
        filled += static_cast<std::size_t>(count);
    }
    return filled;
}

std::uint64_t InputFile::Size() {
    struct stat status {};
    if (::fstat(handle_->fd, &status) != 0) throw FileError(SystemError::Last().Cause(), path_);
    return static_cast<std::uint64_t>(status.st_size);
}

void InputFile::Seek(std::uint64_t offset) {
    if (::lseek(handle_->fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw FileError(SystemError::Last().Cause(), path_);
    }
}

}  // namespace quendrel
