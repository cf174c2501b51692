#include "core/header/body_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/header/line_formatter.h"

namespace quendrel {
namespace {

// The largest block: about 256 KiB in and 1.5 MiB out, which measured
// fastest; the first block is 4 KiB.
constexpr std::size_t kReadSize = kBytesPerProgressStep * 52;
constexpr std::size_t kFirstBlockSize = 4096;

// Formats bytes into lines, carrying the position in the current line from
// one block to the next.
class LineWriter {
public:
    explicit LineWriter(const BodyLayout& layout) : layout_(layout), fullLines_(ChooseFullLineFormatter(layout)) {}

    // The most text a block of `bytes` bytes can take: its full lines, the
    // two partial lines around them, and the formatters' slack.
    std::size_t Capacity(std::size_t bytes) const {
        const std::size_t lines = bytes / layout_.bytesPerLine + 2;
        return lines * layout_.FullLineLength() + (layout_.GroupBreaks(lines) + 1) * layout_.groupBreak.size() +
               kFormatterSlack;
    }

    // Writes the text of `bytes` to `out`, returns the end of the text.
    char* Format(const unsigned char* bytes, std::size_t count, char* out) {
        const unsigned char* const end = bytes + count;
        while (column_ != 0 && bytes != end) out = Entry(*bytes++, out);
        std::size_t lines = static_cast<std::size_t>(end - bytes) / layout_.bytesPerLine;
        while (lines != 0) {
            // Full lines up to the end of the group.
            out = StartLine(out);
            std::size_t run = lines;
            if (layout_.linesPerGroup != 0) run = std::min(run, layout_.linesPerGroup - linesInGroup_);
            out = fullLines_(layout_, bytes, run, out);
            bytes += run * layout_.bytesPerLine;
            lines -= run;
            linesInGroup_ += run;
        }
        while (bytes != end) out = Entry(*bytes++, out);
        return out;
    }

    // Ends a last line of fewer entries than a full one, if the layout frames it.
    char* Finish(char* out) {
        if (column_ == 0 || !layout_.frameLastLine) return out;
        column_ = 0;
        return Close(out);
    }

private:
    // Before a line: the group's break, when the group before it is full.
    char* StartLine(char* out) {
        if (layout_.linesPerGroup == 0 || linesInGroup_ < layout_.linesPerGroup) return out;
        linesInGroup_ = 0;
        return Copy(layout_.groupBreak, out);
    }

    char* Entry(unsigned char byte, char* out) {
        if (column_ == 0) {
            out = StartLine(out);
            ++linesInGroup_;
        }
        if (column_ == 0 && layout_.frameLastLine) out = Copy(layout_.prefix, out);
        out = FormatEntry(layout_, byte, out);
        if (++column_ == layout_.bytesPerLine) {
            column_ = 0;
            out = Close(out);
        }
        return out;
    }
    char* Close(char* out) { return Copy(layout_.suffix, out - layout_.trim); }
    static char* Copy(std::string_view text, char* out) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

    const BodyLayout& layout_;
    FullLineFormatter fullLines_;
    std::size_t column_ = 0;
    std::size_t linesInGroup_ = 0;  // lines begun in the present group
};

}  // namespace

std::uint64_t WriteBody(const BodyLayout& layout, ByteSource& source, std::uint64_t count, Output& output,
                        ProgressSteps& steps) {
    // Blocks start small and double while the input keeps filling them: a
    // short sound, or a size field that promises more than the file holds,
    // costs no large buffers.
    LineWriter lines(layout);
    std::size_t blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(kFirstBlockSize, count));
    std::unique_ptr<unsigned char[]> bytes;
    std::unique_ptr<char[]> text;
    std::uint64_t written = 0;
    while (written < count) {
        if (!bytes) {
            // Left uninitialised, as every byte is written before it is read
            // (make_unique_for_overwrite, which Emscripten 3.1.6's libc++ lacks).
            bytes.reset(new unsigned char[blockSize]);
            text.reset(new char[lines.Capacity(blockSize)]);
        }
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, count - written));
        const std::size_t delivered = source.Read({bytes.get(), wanted});
        char* end = lines.Format(bytes.get(), delivered, text.get());
        written += delivered;
        if (delivered < wanted || written == count) end = lines.Finish(end);
        output.Write({text.get(), static_cast<std::size_t>(end - text.get())});
        steps.Add(delivered);
        if (delivered < wanted) break;
        if (blockSize < kReadSize) {
            blockSize = std::min(blockSize * 2, kReadSize);
            bytes.reset();
        }
    }
    return written;
}

}  // namespace quendrel
