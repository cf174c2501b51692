#pragma once

#include <string>
#include <string_view>

namespace framework {

// The core speaks UTF-8; the Windows API wide strings.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace framework
