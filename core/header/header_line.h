#pragma once

#include <string>

namespace quendrel {

// A firmware header's lines end in CR LF, as the dialog's header does.
inline constexpr const char* kHeaderEol = "\r\n";

inline std::string HeaderLine(const std::string& text) { return text + kHeaderEol; }

}  // namespace quendrel
