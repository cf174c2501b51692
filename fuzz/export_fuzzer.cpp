// Feeds arbitrary bytes as the input file through the open step and the
// export into memory, and through the firmware header, and checks every
// output against the format's rules.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/export/firmware_sound.h"
#include "core/export/open_wave_file.h"
#include "core/export/save_hex_file.h"
#include "core/files/byte_source.h"
#include "core/files/output.h"
#include "core/header/header_writer.h"
#include "core/header/make_header_text.h"
#include "core/wave/data_locator.h"

namespace {

using quendrel::SaveOutcome;

// Aborting rather than returning is what makes the fuzzing engine record the input as a crash; the
// reason goes to stderr first.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "malformed export: %s\n", what);
    std::abort();
}

// Unlike assert, this check stays active when NDEBUG is defined.
void Require(bool condition, const char* what) {
    if (!condition) Fail(what);
}

// Counts what the export asks of the progress display.
class CheckedProgress final : public quendrel::ProgressDisplay {
public:
    void Show(std::uint32_t) override {
        // The counters are never reset, so every export needs a CheckedProgress of its own.
        Require(shows == 0, "shown twice");
        ++shows;
    }
    void Step() override {
        Require(shows == 1 && hides == 0, "step outside show and hide");
        ++steps;
    }
    void Hide() override {
        Require(shows == 1 && hides == 0, "hidden without show");
        ++hides;
    }
    int shows = 0, hides = 0;
    std::uint64_t steps = 0;
};

// Holds its own line end, which CheckBanner cuts off before comparing, since it looks at lines
// without their CR LF.
constexpr std::string_view kRule =
    "//////////////////////////////////////////////////////////////////////////////////\r\n";
constexpr std::string_view kHead = "#include <stdio.h>\r\nconst unsigned char audio_data[] = {\r\n";

// The banner: 23 comment lines, the rule first and last, then two empty lines.
std::size_t CheckBanner(const std::string& text) {
    std::size_t at = 0;
    for (int line = 1; line <= 23; ++line) {
        const std::size_t end = text.find("\r\n", at);
        // Must come before the line is cut out: with npos the length end - at would be
        // meaningless.
        Require(end != std::string::npos, "banner cut short");
        const std::string_view content(text.data() + at, end - at);
        Require(content.substr(0, 2) == "//", "banner line without //");
        if (line == 1 || line == 23) Require(content == kRule.substr(0, kRule.size() - 2), "rule line");
        at = end + 2;
    }
    Require(text.compare(at, 4, "\r\n\r\n") == 0, "two empty lines after the banner");
    // The offset just past the banner, where the caller expects kHead to begin.
    return at + 4;
}

// Expects each byte as six characters, the last one's comma and space included. The caller must
// make sure that expected holds count bytes.
void CheckEntries(std::string_view entries, const std::uint8_t* expected, std::uint64_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Also keeps at within the text, so the compare calls below cannot throw for a position
        // out of range.
        Require(at + 6 <= entries.size(), "fewer entries than bytes");
        // High half first, in lower case: 0x3F becomes "0x3f, ".
        const char entry[6] = {'0', 'x', kDigits[expected[i] >> 4], kDigits[expected[i] & 15], ',', ' '};
        Require(entries.compare(at, 6, entry, 6) == 0, "entry differs from the input byte");
        at += 6;
        // True at i = 19, 39 and so on. With exactly 20 bytes the line break still comes before
        // the closing brace; with 21, one entry stands on the second line.
        if (i % 20 == 19) {
            Require(entries.compare(at, 2, "\r\n") == 0, "line of 20 entries not ended");
            at += 2;
        }
    }
    // Compares all that is left, so nothing may follow the brace, not even a line break.
    Require(entries.substr(at) == "};", "the text does not end with };");
}

void CheckAscii(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A tab fails too; CR and LF are the only control characters let through.
        Require((byte >= 0x20 && byte <= 0x7E) || byte == '\r' || byte == '\n', "not printable ASCII");
    }
}

// The firmware header of the same bytes, entries or literals, samples or the
// whole file as the input's length picks: its length as promised, and its
// array's text the bytes it was made of.
void CheckFirmwareHeader(const std::uint8_t* data, std::size_t size) {
    quendrel::HeaderFormat format;
    format.style = quendrel::HeaderFormat::Style::Firmware;
    // The two low bits of the length give four combinations without spending input bytes on them:
    // a size of 6 means entries and the whole file, 7 literals and the whole file.
    format.literal = size & 1;
    format.wholeFile = (size >> 1) & 1;
    quendrel::MemorySource source({data, size});
    quendrel::FirmwareSoundRead read = quendrel::ReadFirmwareSound(source, format, true);
    // Input that yields no sound is a valid result, with nothing to check.
    if (!read.sound) return;
    read.sound->name = "fuzz";
    read.sound->fileName = "fuzz.wav";
    // The byte comparison below relies on this to stay inside data.
    Require(read.firstByte + read.sound->length <= size, "an array past the end of the input");
    const auto& loop = read.sound->loop;
    // The end is exclusive: in a sound of 100 frames a loop may end at 100, not at 101.
    Require(!loop || (loop->first < loop->end && loop->end <= quendrel::FramesOf(*read.sound)),
            "a loop outside the sound");
    const auto text = quendrel::MakeHeaderText(format);
    quendrel::MemoryOutput sink;
    CheckedProgress progress;
    // Reading the sound has moved the source, and the opener hands it out as it stands, so it must
    // be set to the array's first byte here.
    source.Seek(read.firstByte);
    // The reference return type matters: without it the lambda would return a copy of the source.
    const auto opener = [&source](std::size_t) -> quendrel::ByteSource& { return source; };
    const auto written = quendrel::WriteHeader(*text, {&*read.sound, 1}, opener, sink, progress);
    Require(written.front() == read.sound->length, "fewer bytes written than the array promises");
    Require(sink.text().size() == text->Length({&*read.sound, 1}), "a header of another length than promised");
    CheckAscii(sink.text());
    // The array's text lies between its head and "};"; every entry or escape
    // in it is one byte of the input, in order.
    const std::string& header = sink.text();
    const std::size_t open = header.find("] QUENDREL_UNUSED = {\r\n");
    const std::size_t close = header.find("\r\n};\r\n", open);
    Require(open != std::string::npos && close != std::string::npos, "no array");
    // Starts at the array's head, which contains neither mark, so only entries are counted.
    const std::string_view body(header.data() + open, close - open);
    const std::string_view mark = format.literal ? "\\x" : "0x";
    std::uint64_t index = 0;
    // Either mark is two characters and its digits two more, hence the step of 4.
    for (std::size_t at = body.find(mark); at != std::string_view::npos; at = body.find(mark, at + 4)) {
        // Checked before data is read, so surplus entries cannot lead past the array's bytes.
        Require(index < read.sound->length, "more entries than bytes");
        // If no hex digit follows the mark, stoul throws, and the uncaught exception ends the run
        // as a failure too.
        const unsigned value = static_cast<unsigned>(std::stoul(std::string(body.substr(at + 2, 2)), nullptr, 16));
        Require(value == data[read.firstByte + index], "an entry differs from its byte");
        ++index;
    }
    Require(index == read.sound->length, "fewer entries than bytes");
}

}  // namespace

// Keeps nothing between calls, so an input gives the same verdict alone as in a long run. Broken
// rules abort; a refused input simply returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckFirmwareHeader(data, size);
    quendrel::MemorySource source({data, size});
    // Zeroed, so that a field the read might leave unset does not vary from run to run.
    quendrel::WaveHeader header{};
    quendrel::ReadWaveHeader(source, header);

    quendrel::MemoryOutput target;
    CheckedProgress progress;
    const SaveOutcome outcome = quendrel::SaveHexFile(source, target, header, progress);

    // Data that ends early still counts as written: what was there is kept.
    const bool written = outcome.kind == SaveOutcome::Kind::Saved || outcome.kind == SaveOutcome::Kind::DataEndsEarly;
    Require(written == target.committed(), "committed without saving, or saved without committing");
    Require(outcome.kind != SaveOutcome::Kind::NothingSelected, "an open input counts as no selection");
    // Comes before the early return, so it covers exports that wrote nothing as well. Both counts
    // are then 0 or both 1.
    Require(progress.shows == progress.hides, "shown but not hidden");
    if (!written) return 0;

    // A fresh source, so that finding the samples does not depend on where the export left the
    // first one.
    quendrel::MemorySource again({data, size});
    const auto samples = quendrel::LocateSampleData(again);
    Require(samples.has_value(), "saved without sample data");
    // The sizes are unsigned, so an offset past the end must give 0 instead of wrapping. A
    // 100-byte input with samples at 44 has 56 available.
    const std::uint64_t available = samples->offset < size ? size - samples->offset : 0;
    Require(outcome.saved == std::min<std::uint64_t>(samples->size, available), "wrong count of bytes saved");
    // If the data claims 80 bytes and 56 are there, 56 are saved and the outcome must be
    // DataEndsEarly; had it claimed 56, Saved.
    Require((outcome.kind == SaveOutcome::Kind::Saved) == (outcome.saved == samples->size), "wrong outcome");
    // Rounded down: 12000 bytes make 2 steps, and the last 2000 none.
    Require(progress.steps == outcome.saved / 5000, "one progress step per 5000 bytes");

    const std::string& text = target.text();
    CheckAscii(text);
    const std::size_t head = CheckBanner(text);
    Require(text.compare(head, kHead.size(), kHead) == 0, "include line and array head");
    // The entries are compared with the raw input, not with what the source returned, so a misread
    // byte shows up as well.
    CheckEntries(std::string_view(text).substr(head + kHead.size()), data + samples->offset, outcome.saved);
    return 0;
}
