/*
 * Checks names against the rules of C and C++ and derives array names from file names. The
 * character tests are plain ASCII comparisons, so results do not depend on the locale, and bytes
 * of UTF-8 sequences are neither letters nor digits. IdentifierFromFileName builds on the keyword
 * test, and its result always passes IsCIdentifier.
 */
#include "c_identifier.h"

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
// IsKeyword's binary search would miss words in an unsorted list, so a keyword added out of order
// stops the build. The order is by character code: "char32_t" comes before "char8_t".
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

}  // namespace

bool IsCIdentifier(std::string_view text) {
    if (text.empty() || IsAsciiDigit(text.front())) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

bool IsKeyword(std::string_view text) {
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), text);
}

// Distinct files can give the same name: "a-b.wav" and "a b.wav" both become a_b.
std::string IdentifierFromFileName(const std::filesystem::path& file) {
    const std::u8string stem = file.filename().stem().u8string();
    std::string name;
    bool inRun = false;
    for (const char8_t unit : stem) {
        const char c = static_cast<char>(unit);
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            // An underscore in the file name takes the other branch too, so "a__b" becomes a_b,
            // and a letter of several UTF-8 bytes leaves a single "_".
            inRun = false;
        } else if (!inRun) {
            name += '_';
            inRun = true;
        }
    }
    // Comes before the keyword test, which must see the final spelling. The name is empty when the
    // path has no file name, and becomes "_".
    if (name.empty() || IsAsciiDigit(name.front())) name.insert(name.begin(), '_');
    if (IsKeyword(name)) name += "_sound";
    return name;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace quendrel
