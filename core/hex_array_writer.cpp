#include "hex_array_writer.h"

#include <array>
#include <cstring>
#include <memory>

namespace quendrel {
namespace {

constexpr std::size_t kEntryLength = 6;  // "0x%02x, "
constexpr std::size_t kEntriesPerLine = 20;
constexpr std::size_t kLineLength = kEntriesPerLine * kEntryLength + 2;
// The largest block: about 256 KiB in and 1.5 MiB out, which measured
// fastest; the first block is 4 KiB.
constexpr std::size_t kReadSize = kBytesPerProgressStep * 52;
constexpr std::size_t kFirstBlockSize = 4096;
// Each entry is stored with one 8-byte write; the 2 bytes past it are
// overwritten by the next entry or the line end, or lie in this slack.
constexpr std::size_t kStoreLength = 8;
// The text of a block of `bytes` input bytes, at the most.
constexpr std::size_t TextCapacity(std::size_t bytes) {
    return bytes / kEntriesPerLine * kLineLength + kLineLength + kStoreLength;
}

using EntryTable = std::array<std::array<char, kStoreLength>, 256>;

constexpr EntryTable MakeEntryTable() {
    constexpr char kDigits[] = "0123456789abcdef";
    EntryTable table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        table[value] = {'0', 'x', kDigits[value >> 4], kDigits[value & 15], ',', ' ', '\0', '\0'};
    }
    return table;
}

// Aligned so that each entry is one aligned 8-byte load.
alignas(64) constexpr EntryTable kEntries = MakeEntryTable();

// Formats bytes into entries, carrying the position in the current line from
// one block to the next.
class EntryFormatter {
public:
    // Writes the entries of `bytes` to `out`, returns the end of the text.
    char* Format(const unsigned char* bytes, std::size_t count, char* out) {
        const unsigned char* const end = bytes + count;
        while (column_ != 0 && bytes != end) out = Entry(*bytes++, out);
        while (static_cast<std::size_t>(end - bytes) >= kEntriesPerLine) {
            // Unrolled, a full line is three instructions a byte.
#pragma GCC unroll 20
            for (std::size_t i = 0; i < kEntriesPerLine; ++i) {
                std::memcpy(out + i * kEntryLength, kEntries[bytes[i]].data(), kStoreLength);
            }
            out += kEntriesPerLine * kEntryLength;
            *out++ = '\r';
            *out++ = '\n';
            bytes += kEntriesPerLine;
        }
        while (bytes != end) out = Entry(*bytes++, out);
        return out;
    }

private:
    char* Entry(unsigned char byte, char* out) {
        std::memcpy(out, kEntries[byte].data(), kStoreLength);
        out += kEntryLength;
        if (++column_ == kEntriesPerLine) {
            column_ = 0;
            *out++ = '\r';
            *out++ = '\n';
        }
        return out;
    }

    std::size_t column_ = 0;
};

}  // namespace

std::uint64_t ArrayTextLength(std::uint32_t count) {
    return std::uint64_t{count} * kEntryLength + count / kEntriesPerLine * 2 + 2;
}

std::uint64_t WriteArrayEntries(ByteSource& source, std::uint32_t count, ByteSink& sink, ProgressDisplay& progress) {
    // Blocks start small and double while the input keeps filling them: a
    // short sound, or a size field that promises more than the file holds,
    // costs no large buffers.
    std::size_t blockSize = std::min<std::size_t>(kFirstBlockSize, count);
    std::unique_ptr<unsigned char[]> bytes;
    std::unique_ptr<char[]> text;
    EntryFormatter formatter;
    std::uint64_t written = 0;
    std::uint32_t sinceStep = 0;
    while (written < count) {
        if (!bytes) {
            bytes = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
            text = std::make_unique_for_overwrite<char[]>(TextCapacity(blockSize));
        }
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, count - written));
        const std::size_t delivered = source.Read({bytes.get(), wanted});
        char* const end = formatter.Format(bytes.get(), delivered, text.get());
        sink.Write({text.get(), static_cast<std::size_t>(end - text.get())});
        written += delivered;
        sinceStep += static_cast<std::uint32_t>(delivered);
        for (; sinceStep >= kBytesPerProgressStep; sinceStep -= kBytesPerProgressStep) progress.Step();
        if (delivered < wanted) break;
        if (blockSize < kReadSize) {
            blockSize = std::min(blockSize * 2, kReadSize);
            bytes.reset();
        }
    }
    sink.Write(std::span<const char>("};", 2));
    return written;
}

}  // namespace quendrel
