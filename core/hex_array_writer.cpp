#include "hex_array_writer.h"

#include <cstring>
#include <memory>

#include "hex_entry_table.h"
#include "hex_lines.h"

namespace quendrel {
namespace {

constexpr std::size_t kEntriesPerLine = 20;
constexpr std::size_t kLineLength = kEntriesPerLine * kHexEntryLength + 2;
// The largest block: about 256 KiB in and 1.5 MiB out, which measured
// fastest; the first block is 4 KiB.
constexpr std::size_t kReadSize = kBytesPerProgressStep * 52;
constexpr std::size_t kFirstBlockSize = 4096;
// The text of a block of `bytes` input bytes, at the most, with room for the
// last 8-byte store.
constexpr std::size_t TextCapacity(std::size_t bytes) {
    return bytes / kEntriesPerLine * kLineLength + kLineLength + kHexEntryStore;
}

// Formats bytes into entries, carrying the position in the current line from
// one block to the next.
class EntryFormatter {
public:
    // Writes the entries of `bytes` to `out`, returns the end of the text.
    char* Format(const unsigned char* bytes, std::size_t count, char* out) {
        const unsigned char* const end = bytes + count;
        while (column_ != 0 && bytes != end) out = Entry(*bytes++, out);
        const std::size_t lines = static_cast<std::size_t>(end - bytes) / kEntriesPerLine;
        out = fullLines_(bytes, lines, out);
        bytes += lines * kEntriesPerLine;
        while (bytes != end) out = Entry(*bytes++, out);
        return out;
    }

private:
    char* Entry(unsigned char byte, char* out) {
        std::memcpy(out, kHexEntries[byte].data(), kHexEntryStore);
        out += kHexEntryLength;
        if (++column_ == kEntriesPerLine) {
            column_ = 0;
            *out++ = '\r';
            *out++ = '\n';
        }
        return out;
    }

    std::size_t column_ = 0;
    FullLineFormatter fullLines_ = ChooseFullLineFormatter();
};

}  // namespace

std::uint64_t ArrayTextLength(std::uint32_t count) {
    return std::uint64_t{count} * kHexEntryLength + count / kEntriesPerLine * 2 + 2;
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
