#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quendrel {

// A letter or underscore, then letters, digits and underscores (ASCII).
bool IsCIdentifier(std::string_view text);

// A keyword of C (up to C23) or C++ (up to C++23), alternative tokens
// included: such a name cannot name an array in every program that may
// include the header.
bool IsKeyword(std::string_view text);

// The array name a file gives: its base name without the extension, letters
// and digits kept and lower-cased, every other run of characters one "_", and
// a leading "_" before a leading digit ("Low Battery-2.wav" -> low_battery_2,
// "8bit.wav" -> _8bit). A keyword gets "_sound" appended: "short.wav" and
// "new.wav" are sounds people name ("short_sound", "new_sound").
std::string IdentifierFromFileName(const std::filesystem::path& file);

// ASCII letters upper-cased, for macro names.
std::string UpperCase(std::string_view text);

}  // namespace quendrel
