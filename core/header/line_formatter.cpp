#include "core/header/line_formatter.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUENDREL_HAVE_SSSE3_PATH 1
#endif

#include "core/header/entry_tables.h"

namespace quendrel {
namespace {

template <BodyLayout::Entry kEntry>
constexpr std::size_t kEntryLength = kEntry == BodyLayout::Entry::Hex ? 6 : 4;

template <BodyLayout::Entry kEntry>
constexpr const EntryTable& kTable = kEntry == BodyLayout::Entry::Hex ? kHexEntries : kEscapeEntries;

// A line's fixed pieces, padded to 8 bytes so that each is one store.
class Frame {
public:
    explicit Frame(const BodyLayout& layout)
        : prefixLength_(layout.prefix.size()), suffixLength_(layout.suffix.size()), trim_(layout.trim) {
        std::memcpy(prefix_, layout.prefix.data(), prefixLength_);
        std::memcpy(suffix_, layout.suffix.data(), suffixLength_);
    }
    // Starts a line at `out`; returns where its first entry goes.
    char* Open(char* out) const {
        std::memcpy(out, prefix_, 8);
        return out + prefixLength_;
    }
    // Ends a line whose entries end at `out`; returns the start of the next.
    char* Close(char* out) const {
        out -= trim_;
        std::memcpy(out, suffix_, 8);
        return out + suffixLength_;
    }

private:
    char prefix_[8] = {};
    char suffix_[8] = {};
    std::size_t prefixLength_, suffixLength_, trim_;
};

// The entries kFrom .. kTo of a line from the table.
template <BodyLayout::Entry kEntry, std::size_t kFrom, std::size_t kTo>
inline void TableEntries(const unsigned char* bytes, char* out) {
#pragma GCC unroll 24
    for (std::size_t i = kFrom; i < kTo; ++i) {
        std::memcpy(out + i * kEntryLength<kEntry>, kTable<kEntry>[bytes[i]].data(), kEntryStore);
    }
}

template <BodyLayout::Entry kEntry, std::size_t kPerLine>
char* TableLines(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines, char* out) {
    const Frame frame(layout);
    for (std::size_t line = 0; line < lines; ++line, bytes += kPerLine) {
        out = frame.Open(out);
        TableEntries<kEntry, 0, kPerLine>(bytes, out);
        out = frame.Close(out + kPerLine * kEntryLength<kEntry>);
    }
    return out;
}

// Layouts without a specialised formatter: one entry at a time.
char* AnyLines(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines, char* out) {
    const Frame frame(layout);
    for (std::size_t line = 0; line < lines; ++line) {
        out = frame.Open(out);
        for (std::size_t i = 0; i < layout.bytesPerLine; ++i) out = FormatEntry(layout, *bytes++, out);
        out = frame.Close(out);
    }
    return out;
}

#ifdef QUENDREL_HAVE_SSSE3_PATH

#define QUENDREL_SSSE3 __attribute__((target("ssse3")))
// The vector code keeps 16-byte constants on the stack. 32-bit Windows
// guarantees only 4-byte stack alignment to code it calls back (a window
// procedure, and so the dialog's export), while the compiler assumes 16; the
// entry points realign the stack themselves.
#ifdef __i386__
#define QUENDREL_SSSE3_ENTRY __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define QUENDREL_SSSE3_ENTRY QUENDREL_SSSE3
#endif

// The hex digits of 16 bytes at once, as pairs (high, low) in byte order:
// bytes 0-7 in the first vector, 8-15 in the second.
QUENDREL_SSSE3 inline void DigitPairs(const unsigned char* bytes, __m128i pairs[2]) {
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(input, nibble));
    pairs[0] = _mm_unpacklo_epi8(high, low);
    pairs[1] = _mm_unpackhi_epi8(high, low);
}

// "0x%02x, " entries: 16 bytes become 96 characters in six 16-byte stores.
// Output byte j of the k-th store of a half shows, for entry (16k + j) / 6,
// the character at (16k + j) % 6: '0', 'x', high digit, low digit, ',', ' '.
// Digits come from the digit pairs (index 2e and 2e + 1 for entry e); -1
// marks the fixed characters, taken from the template.
QUENDREL_SSSE3_ENTRY char* HexLinesWithSsse3(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines,
                                       char* out) {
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
    constexpr auto kHex = BodyLayout::Entry::Hex;
    const Frame frame(layout);
    for (std::size_t line = 0; line < lines; ++line, bytes += 20) {
        out = frame.Open(out);
        __m128i pairs[2];
        DigitPairs(bytes, pairs);
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 3; ++k) {
                const __m128i text = _mm_or_si128(_mm_shuffle_epi8(pairs[half], pick[k]), fixed[k]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (half * 3 + k) * 16), text);
            }
        }
        TableEntries<kHex, 16, 20>(bytes, out);
        out = frame.Close(out + 20 * kEntryLength<kHex>);
    }
    return out;
}

// "\x%02x" escapes: 16 bytes become 64 characters in four 16-byte stores of
// four escapes each: '\', 'x', high digit, low digit.
QUENDREL_SSSE3_ENTRY char* EscapeLinesWithSsse3(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines,
                                          char* out) {
    const __m128i pick[2] = {
        _mm_setr_epi8(-1, -1, 0, 1, -1, -1, 2, 3, -1, -1, 4, 5, -1, -1, 6, 7),
        _mm_setr_epi8(-1, -1, 8, 9, -1, -1, 10, 11, -1, -1, 12, 13, -1, -1, 14, 15),
    };
    const __m128i fixed = _mm_setr_epi8('\\', 'x', 0, 0, '\\', 'x', 0, 0, '\\', 'x', 0, 0, '\\', 'x', 0, 0);
    constexpr auto kEscape = BodyLayout::Entry::Escape;
    const Frame frame(layout);
    for (std::size_t line = 0; line < lines; ++line, bytes += 24) {
        out = frame.Open(out);
        __m128i pairs[2];
        DigitPairs(bytes, pairs);
        for (int half = 0; half < 2; ++half) {
            for (int k = 0; k < 2; ++k) {
                const __m128i text = _mm_or_si128(_mm_shuffle_epi8(pairs[half], pick[k]), fixed);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (half * 2 + k) * 16), text);
            }
        }
        TableEntries<kEscape, 16, 24>(bytes, out);
        out = frame.Close(out + 24 * kEntryLength<kEscape>);
    }
    return out;
}

#endif

bool Is(const BodyLayout& layout, BodyLayout::Entry entry, std::size_t perLine) {
    return layout.entry == entry && layout.bytesPerLine == perLine;
}

}  // namespace

char* FormatEntry(const BodyLayout& layout, unsigned char byte, char* out) {
    const EntryTable& table = layout.entry == BodyLayout::Entry::Hex ? kHexEntries : kEscapeEntries;
    std::memcpy(out, table[byte].data(), kEntryStore);
    return out + layout.EntryLength();
}

char* FormatFullLinesWithTable(const BodyLayout& layout, const unsigned char* bytes, std::size_t lines, char* out) {
    if (Is(layout, BodyLayout::Entry::Hex, 20)) return TableLines<BodyLayout::Entry::Hex, 20>(layout, bytes, lines, out);
    if (Is(layout, BodyLayout::Entry::Escape, 24)) {
        return TableLines<BodyLayout::Entry::Escape, 24>(layout, bytes, lines, out);
    }
    return AnyLines(layout, bytes, lines, out);
}

FullLineFormatter ChooseFullLineFormatter(const BodyLayout& layout) {
#ifdef QUENDREL_HAVE_SSSE3_PATH
    if (__builtin_cpu_supports("ssse3")) {
        if (Is(layout, BodyLayout::Entry::Hex, 20)) return HexLinesWithSsse3;
        if (Is(layout, BodyLayout::Entry::Escape, 24)) return EscapeLinesWithSsse3;
    }
#else
    (void)layout;  // one path for every layout where there is no SSSE3 (WebAssembly)
#endif
    return FormatFullLinesWithTable;
}

}  // namespace quendrel
