/*
 * Checks names for use in C and C++ source and makes such names from file names.
 * IdentifierFromFileName reduces a name to lower-case ASCII words joined by underscores, then
 * repairs what would still not do: an empty name, a leading digit, or a name IsReservedName
 * refuses. The character tests are plain range comparisons, so the results do not depend on the
 * locale.
 */
#include "core/header/c_identifier.h"

#include <algorithm>
#include <iterator>

namespace quendrel {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Sorted, for binary search.
constexpr std::string_view kKeywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
    "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local", "alignas",
    "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
    "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
    "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// An entry added out of order would make the binary search miss keywords, so it stops the build
// instead. The order is by character code: capitals come before the underscore, and that before
// small letters.
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

// Names a program that includes <stdint.h> has taken already.
constexpr std::string_view kTakenNames[] = {
    "main",          "int8_t",         "int16_t",        "int32_t",        "int64_t",
    "uint8_t",       "uint16_t",       "uint32_t",       "uint64_t",       "int_least8_t",
    "int_least16_t", "int_least32_t",  "int_least64_t",  "uint_least8_t",  "uint_least16_t",
    "uint_least32_t", "uint_least64_t", "int_fast8_t",   "int_fast16_t",   "int_fast32_t",
    "int_fast64_t",  "uint_fast8_t",   "uint_fast16_t",  "uint_fast32_t",  "uint_fast64_t",
    "intptr_t",      "uintptr_t",      "intmax_t",       "uintmax_t",
};

}  // namespace

bool IsCIdentifier(std::string_view text) {
    // The test for empty must come first, as front() needs at least one character.
    if (text.empty() || IsAsciiDigit(text.front())) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

bool IsReservedName(std::string_view text) {
    // Refuses "__x", "_x" and "_X", but not a lone "_" or "_808"; the leading underscore
    // IdentifierFromFileName adds before a digit relies on that.
    if (text.starts_with("__") || (text.size() > 1 && text[0] == '_' && IsAsciiLetter(text[1]))) return true;
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), text) ||
           std::find(std::begin(kTakenNames), std::end(kTakenNames), text) != std::end(kTakenNames);
}

// "Kick Drum.v2.wav" loses its last extension only and becomes "kick_drum_v2"; "808.wav" becomes
// "_808" and "int.wav" becomes "int_sound".
std::string IdentifierFromFileName(const std::filesystem::path& file) {
    // UTF-8 gives the same units on every platform. Each unit of a non-ASCII character fails both
    // tests below, so such a character separates words like a blank does.
    const std::u8string stem = file.filename().stem().u8string();
    std::string name;
    bool separate = false;  // a run of other characters since the last letter or digit
    for (const char8_t unit : stem) {
        const char c = static_cast<char>(unit);
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) {
            // Only noted here and written before the next letter or digit, so a run gives one
            // underscore and leading or trailing runs give none.
            separate = !name.empty();
            continue;
        }
        if (separate) name += '_';
        separate = false;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (name.empty()) return "sound";
    if (IsAsciiDigit(name.front())) name.insert(name.begin(), '_');
    // Comes last, since it has to judge the finished name.
    if (IsReservedName(name)) name += "_sound";
    return name;
}

// Changes ASCII letters only; digits, underscores and other bytes stay, and so does the length.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace quendrel
