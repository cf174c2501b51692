#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendrel {

// The texts the user sees. Each ends with a line feed, which is part of the
// text handed to the message box.
namespace message {
inline constexpr std::string_view kOpenSuccess = "Success to open file!\n";
inline constexpr std::string_view kOpenFailed = "Fail to open file!\n";
inline constexpr std::string_view kNotWave = "It is not WAVE file!\n";
inline constexpr std::string_view kSelectFirst = "Please select the wave file first!\n";
inline constexpr std::string_view kNoDataChunk = "Fail to find data chunk!\n";
inline constexpr std::string_view kCreateFailed = "Fail to create txt file!\n";
inline constexpr std::string_view kSaveSuccess = "Success to save data!\n";
}  // namespace message

// "Data ends early: saved N of M bytes!\n"
std::string DataEndsEarlyMessage(std::uint64_t saved, std::uint32_t expected);

}  // namespace quendrel
