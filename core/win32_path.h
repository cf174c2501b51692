#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quendrel {

// The form of `path` the file functions accept at any length: paths of
// MAX_PATH characters or more take the \\?\ prefix, which turns off the
// limit (and the API's own clean-up of the path, so separators are made
// backslashes first). A 259-character input's ".h" output passes the limit.
inline std::wstring Win32Path(const std::filesystem::path& path) {
    std::wstring text = path.wstring();
    if (text.size() < MAX_PATH) return text;
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    if (text.rfind(L"\\\\?\\", 0) == 0) return text;
    if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
    if (text.size() > 2 && text[1] == L':' && text[2] == L'\\') return L"\\\\?\\" + text;
    return text;  // relative paths cannot take the prefix
}

}  // namespace quendrel
