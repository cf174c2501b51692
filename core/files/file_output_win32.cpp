#include <algorithm>
#include <optional>
#include <string>

#include "core/files/file_error.h"
#include "core/files/output.h"
#include "core/files/win32_handle.h"
#include "core/files/win32_path.h"

namespace quendrel {
namespace {

// Why an existing output may not be replaced; nothing when it may, or when
// there is none (a missing folder shows when the temporary file is made).
// It may be replaced only when we could open it for writing ourselves: not
// read-only, not a folder, not held open by another program. A folder or a
// read-only file is refused as opening it for writing would be.
std::optional<SystemError> ReplaceRefused(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
        return SystemError(error);
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return SystemError(ERROR_ACCESS_DENIED);
    ScopedFileHandle probe(
        CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) return SystemError::Last();
    return std::nullopt;
}

// A console, NUL, a serial port or a pipe: no disk file to replace. A move
// over its name cannot make it a file, but failing at the end of a complete
// text is no way to write to one either, so it is written where it is.
bool IsDevice(HANDLE handle) {
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

struct FileOutput::Handle : ScopedFileHandle {
    using ScopedFileHandle::ScopedFileHandle;
};

FileOutput::FileOutput(std::filesystem::path path) : path_(std::move(path)) {}

FileOutput::~FileOutput() {
    if (committed_ || !handle_) return;
    handle_.reset();
    if (!inPlace_) DeleteFileW(Win32Path(temporary_).c_str());
}

bool FileOutput::Open(SystemError* failure) {
    const auto fail = [failure](SystemError why) {
        if (failure != nullptr) *failure = why;
        return false;
    };
    target_ = path_;
    // Shared as the console and pipes expect; what turns out to be a disk file
    // is closed again and replaced as any file is.
    auto existing = std::make_unique<Handle>(CreateFileW(Win32Path(path_).c_str(), GENERIC_WRITE,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing->valid() && IsDevice(existing->get())) {
        handle_ = std::move(existing);
        inPlace_ = true;
        return true;
    }
    existing.reset();
    if (const auto refused = ReplaceRefused(path_)) return fail(*refused);
    const std::filesystem::path folder = path_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = L"~quendrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(attempt) + L".tmp";
        std::filesystem::path temporary = folder / name;
        auto handle = std::make_unique<Handle>(CreateFileW(Win32Path(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle->valid()) {
            handle_ = std::move(handle);
            temporary_ = std::move(temporary);
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS) return fail(SystemError(error));
    }
    return fail(SystemError(ERROR_FILE_EXISTS));
}

void FileOutput::Reserve(std::uint64_t bytes) {
    // Only a hint: the size stays as written, and a failure shows at a write.
    // What lies past the end when the last handle closes is freed by the file
    // system itself, so nothing is given back here.
    if (inPlace_) return;  // a device has no space to set aside
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
    SetFileInformationByHandle(handle_->get(), FileAllocationInfo, &allocation, sizeof allocation);
}

void FileOutput::Write(std::span<const char> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!WriteFile(handle_->get(), bytes.data() + written, wanted, &count, nullptr)) {
            throw OutputError(path_, SystemError::Last());
        }
        // A write that takes nothing and names no error has no room left.
        if (count == 0) throw OutputError(path_, SystemError(ERROR_DISK_FULL));
        written += count;
    }
}

void FileOutput::Commit() {
    if (!handle_->Close()) throw OutputError(path_, SystemError::Last());
    if (inPlace_) {
        committed_ = true;
        return;
    }
    if (!MoveFileExW(Win32Path(temporary_).c_str(), Win32Path(target_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw OutputError(path_, SystemError::Last());
    }
    committed_ = true;
}

}  // namespace quendrel
