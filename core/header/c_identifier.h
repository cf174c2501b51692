#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quendrel {

// A letter or underscore, then letters, digits and underscores (ASCII).
bool IsCIdentifier(std::string_view text);

// A name no array of a header may have, since some program that includes
// the header could not compile it: a keyword of C (up to C23) or C++ (up to
// C++23), alternative tokens included; main; a type <stdint.h> declares; or a
// name reserved to the compiler, "__..." or "_" and a letter (the macros made
// from a name are upper case).
bool IsReservedName(std::string_view text);

// The array name a file gives: its base name without the extension, letters
// and digits kept and lower-cased, every other run of characters one "_" (none
// at either end), and a leading "_" before a leading digit ("Low Battery-2.wav"
// -> low_battery_2, "8bit.wav" -> _8bit). A reserved name gets "_sound"
// appended: "short.wav" and "main.wav" are sounds people name ("short_sound",
// "main_sound"); a name with no letter or digit at all is "sound".
std::string IdentifierFromFileName(const std::filesystem::path& file);

// ASCII letters upper-cased, for macro names.
std::string UpperCase(std::string_view text);

}  // namespace quendrel
