#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quendrel {

// The form of `path` the file functions accept at any length. Paths of
// MAX_PATH characters or more take the \\?\ prefix, which lifts the limit but
// also turns off the API's own clean-up of the path: so the path is made full
// first (relative paths resolved, "." and ".." taken out, separators made
// backslashes), as the API would have done. A 259-character input's ".h"
// output passes the limit.
inline std::wstring Win32Path(const std::filesystem::path& path) {
    const std::wstring text = path.wstring();
    if (text.size() < MAX_PATH) return text;
    if (text.rfind(L"\\\\?\\", 0) == 0 || text.rfind(L"\\\\.\\", 0) == 0) return text;  // prefixed, or a device
    const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return text;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return text;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace quendrel
