#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quendrel {

// The form of `path` the file functions accept at any length. A path whose
// full form has MAX_PATH characters or more takes the \\?\ prefix, which lifts
// the limit but also turns off the API's own clean-up of the path: so the
// full form is made first (relative paths resolved, "." and ".." taken out,
// separators made backslashes), as the API would have done. A 259-character
// input's ".h" output passes the limit, and so does a short relative name in
// a deep folder.
inline std::wstring Win32Path(const std::filesystem::path& path) {
    const std::wstring text = path.wstring();
    if (text.rfind(L"\\\\?\\", 0) == 0 || text.rfind(L"\\\\.\\", 0) == 0) return text;  // prefixed, or a device
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool full = (text.size() > 2 && text[1] == L':' && separator(text[2])) ||
                      (text.size() > 1 && separator(text[0]) && separator(text[1]));
    if (full && text.size() < MAX_PATH) return text;
    const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return text;
    std::wstring resolved(needed, L'\0');
    const DWORD length = GetFullPathNameW(text.c_str(), needed, resolved.data(), nullptr);
    if (length == 0 || length >= needed) return text;
    resolved.resize(length);
    if (resolved.size() < MAX_PATH) return text;
    if (resolved.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + resolved.substr(2);
    return L"\\\\?\\" + resolved;
}

}  // namespace quendrel
