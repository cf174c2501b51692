#include "hex_lines.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUENDREL_HAVE_SSSE3_PATH 1
#endif

#include "hex_entry_table.h"

namespace quendrel {
namespace {

constexpr std::size_t kEntriesPerLine = 20;

#ifdef QUENDREL_HAVE_SSSE3_PATH

// 16 bytes become 96 characters in six 16-byte stores: the hex digits of
// all 16 bytes are computed at once, then shuffled into the entries' digit
// places and combined with the fixed "0x" and ", " of each entry.
__attribute__((target("ssse3"))) char* FormatFullLinesWithSsse3(const unsigned char* bytes, std::size_t lines,
                                                                 char* out) {
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // Output byte j of the k-th 16-byte store shows, for entry (16k + j) / 6,
    // the character at (16k + j) % 6: '0', 'x', high digit, low digit, ',', ' '.
    // Digits come from the interleaved digit pairs (index 2e and 2e + 1 for
    // entry e); -1 marks the fixed characters, taken from the template.
    const __m128i pick[3] = {
        _mm_setr_epi8(-1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, 4, 5),
        _mm_setr_epi8(-1, -1, -1, -1, 6, 7, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1),
        _mm_setr_epi8(10, 11, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, 14, 15, -1, -1),
    };
    const __m128i fixed[3] = {
        _mm_setr_epi8('0', 'x', 0, 0, ',', ' ', '0', 'x', 0, 0, ',', ' ', '0', 'x', 0, 0),
        _mm_setr_epi8(',', ' ', '0', 'x', 0, 0, ',', ' ', '0', 'x', 0, 0, ',', ' ', '0', 'x'),
        _mm_setr_epi8(0, 0, ',', ' ', '0', 'x', 0, 0, ',', ' ', '0', 'x', 0, 0, ',', ' '),
    };
    for (std::size_t line = 0; line < lines; ++line) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(input, nibble));
        const __m128i pairs[2] = {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 3; ++k) {
                const __m128i text = _mm_or_si128(_mm_shuffle_epi8(pairs[half], pick[k]), fixed[k]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (half * 3 + k) * 16), text);
            }
        }
        // The last 4 entries of the line from the table.
        for (std::size_t i = 16; i < kEntriesPerLine; ++i) {
            std::memcpy(out + i * kHexEntryLength, kHexEntries[bytes[i]].data(), kHexEntryStore);
        }
        out += kEntriesPerLine * kHexEntryLength;
        *out++ = '\r';
        *out++ = '\n';
        bytes += kEntriesPerLine;
    }
    return out;
}

#endif

}  // namespace

char* FormatFullLinesWithTable(const unsigned char* bytes, std::size_t lines, char* out) {
    for (std::size_t line = 0; line < lines; ++line) {
        // Unrolled, a full line is three instructions a byte.
#pragma GCC unroll 20
        for (std::size_t i = 0; i < kEntriesPerLine; ++i) {
            std::memcpy(out + i * kHexEntryLength, kHexEntries[bytes[i]].data(), kHexEntryStore);
        }
        out += kEntriesPerLine * kHexEntryLength;
        *out++ = '\r';
        *out++ = '\n';
        bytes += kEntriesPerLine;
    }
    return out;
}

FullLineFormatter ChooseFullLineFormatter() {
#ifdef QUENDREL_HAVE_SSSE3_PATH
    if (__builtin_cpu_supports("ssse3")) return FormatFullLinesWithSsse3;
#endif
    return FormatFullLinesWithTable;
}

}  // namespace quendrel
