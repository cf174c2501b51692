/*
 * Opens a file for exclusive, sequential reading and serves reads, size queries and seeks through
 * one owned handle. Open hands failure back as a null result with an optional system error; after
 * that, failures raise FileError with the stored path. Read and Seek work on the same file
 * pointer, so a Read starts where the previous call stopped.
 */
#include <algorithm>

#include "core/files/file_error.h"
#include "core/files/input_file.h"
#include "core/files/win32_handle.h"
#include "core/files/win32_path.h"

namespace quendrel {
struct InputFile::Handle : ScopedFileHandle {
    using ScopedFileHandle::ScopedFileHandle;
};

InputFile::InputFile(std::filesystem::path path, std::unique_ptr<Handle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

InputFile::~InputFile() = default;

std::unique_ptr<InputFile> InputFile::Open(const std::filesystem::path& path, SystemError* failure) {
    const auto fail = [failure](SystemError why) {
        if (failure != nullptr) *failure = why;
        return nullptr;
    };
    if (path.empty()) return fail(SystemError(ERROR_PATH_NOT_FOUND));
    // No sharing: a file another program holds open cannot be opened. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened either.
    auto handle = std::make_unique<Handle>(CreateFileW(Win32Path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // An invalid handle needs no clean-up here, as ScopedFileHandle closes only a valid one.
    if (!handle->valid()) return fail(SystemError::Last());
    return std::unique_ptr<InputFile>(new InputFile(path, std::move(handle)));
}

std::size_t InputFile::Read(std::span<unsigned char> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // ReadFile takes a 32-bit count, so a larger request is split into pieces of at most 1
        // GiB: a 2.5 GiB buffer asks for 1, 1 and then 0.5 GiB. A plain cast would cut the size
        // off instead.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - filled, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(handle_->get(), buffer.data() + filled, wanted, &count, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throw FileError(SystemError(error).Cause(), path_);
        }
        // A successful read of no bytes is the usual sign of the end of the file; without this the
        // loop would not finish.
        if (count == 0) break;
        filled += count;
    }
    return filled;
}

std::uint64_t InputFile::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_->get(), &size)) throw FileError(SystemError::Last().Cause(), path_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

void InputFile::Seek(std::uint64_t offset) {
    LARGE_INTEGER distance{};
    // The distance is signed, so an offset of 2^63 or more turns negative and SetFilePointerEx
    // refuses it.
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_->get(), distance, nullptr, FILE_BEGIN)) {
        throw FileError(SystemError::Last().Cause(), path_);
    }
}

}  // namespace quendrel
