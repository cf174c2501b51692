#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/file_error.h"
#include "core/files/output.h"

namespace quendrel {
namespace {

// Why an existing file of the output name may not be replaced; nothing when
// it may, or when there is none (a missing folder shows when the temporary
// file is made). Root may write to anything, so permission is judged by the
// file's mode bits as well: a file nobody may write to is read-only for us
// too, and refused as the system refuses others.
std::optional<SystemError> ReplaceRefused(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return SystemError::Last();
    }
    if (S_ISDIR(status.st_mode)) return SystemError(EISDIR);
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return SystemError(EACCES);
    if (::access(path.c_str(), W_OK) != 0) return SystemError::Last();
    return std::nullopt;
}

// The file a name stands for, with its symbolic links followed one by one (a
// relative link read from the link's own folder): replacing that file keeps
// the link, where a rename over the name itself would put a file in its
// place. A link to nothing gives the name it points to, which the output then
// creates, as a shell's > would. A loop stops after as many links as the
// kernel follows, and the kernel then reports it when the name is used.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int followed = 0; followed < 40; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// An existing output that is no regular file nor a folder: a device, a FIFO,
// a socket. There is no file to replace, and a rename over it would take the
// device's place, so it is written where it is.
bool IsSpecial(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool IsRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

struct FileOutput::Handle {
    explicit Handle(int fd) : fd(fd) {}
    ~Handle() {
        if (fd >= 0) ::close(fd);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Closes once; false when the close reported an error.
    bool Close() {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }
    int fd;
};

FileOutput::FileOutput(std::filesystem::path path) : path_(std::move(path)) {}

FileOutput::~FileOutput() {
    if (committed_ || !handle_) return;
    handle_.reset();
    if (!inPlace_) ::unlink(temporary_.c_str());
}

bool FileOutput::Open(SystemError* failure) {
    const auto fail = [failure](SystemError why) {
        if (failure != nullptr) *failure = why;
        return false;
    };
    if (const auto refused = ReplaceRefused(path_)) return fail(*refused);
    // Opened by the name as given, as a shell's > opens it: the kernel follows
    // links that name no file (/dev/stdout to a pipe). A FIFO waits here for
    // its reader; a socket cannot be opened and says so (ENXIO).
    if (IsSpecial(path_)) {
        int fd = -1;
        do {
            fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return fail(SystemError::Last());
        auto handle = std::make_unique<Handle>(fd);
        // A regular file put there since is replaced when complete, as any.
        if (!IsRegular(fd)) {
            handle_ = std::move(handle);
            inPlace_ = true;
            return true;
        }
    }
    target_ = FollowLinks(path_);
    const std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".quendrel-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        std::filesystem::path temporary = folder / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle_ = std::make_unique<Handle>(fd);
            temporary_ = std::move(temporary);
            return true;
        }
        if (errno != EEXIST) return fail(SystemError::Last());
    }
    return fail(SystemError(EEXIST));
}

void FileOutput::Reserve(std::uint64_t bytes) {
// Emscripten's headers name the flag, but its libc has no fallocate: in
// memory there is nothing to reserve.
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
    // A device has no space to set aside, and a block device's would be its
    // contents.
    if (inPlace_) return;
    // Only a hint: the size stays as written, and a failure shows at a write.
    if (bytes <= static_cast<std::uint64_t>(LLONG_MAX) &&
        ::fallocate(handle_->fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) {
        reserved_ = bytes;
    }
#else
    (void)bytes;
#endif
}

void FileOutput::Write(std::span<const char> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(handle_->fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // A write that takes nothing and names no error has no room left.
        if (count == 0) throw OutputError(path_, SystemError(ENOSPC));
        if (count < 0) throw OutputError(path_, SystemError::Last());
        written += static_cast<std::size_t>(count);
    }
    written_ += written;
}

void FileOutput::Commit() {
    if (inPlace_) {
        if (!handle_->Close()) throw OutputError(path_, SystemError::Last());
        committed_ = true;
        return;
    }
    // Space set aside past the end stays with the file until it is truncated
    // (to its own size is enough).
    if (reserved_ > written_ && ::ftruncate(handle_->fd, static_cast<off_t>(written_)) != 0) {
        // The output is whole all the same; only the unused space stays held.
    }
    if (!handle_->Close()) throw OutputError(path_, SystemError::Last());
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw OutputError(path_, SystemError::Last());
    committed_ = true;
}

}  // namespace quendrel
