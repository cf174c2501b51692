/*
 * Converts UTF-8 to a wide string in two calls, the first only to measure.
 */
#include "framework/text.h"

#include <windows.h>

namespace framework {

std::wstring WideFromUtf8(std::string_view text) {
    // MultiByteToWideChar fails on a length of zero, so empty text returns early.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace framework
