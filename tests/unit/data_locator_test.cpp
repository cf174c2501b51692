#include "core/wave/data_locator.h"

#include <gtest/gtest.h>

#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Chunk;
using test::Le16;
using test::Le32;
using test::PcmFormatBody;
using test::Riff;

struct LocateCase {
    const char* name;
    std::string file;
    std::optional<SampleData> expected;
};

std::string Silence(std::size_t count) { return std::string(count, '\x01'); }

TEST(LocateSampleData, FindsTheSampleBytesAndTheirCount) {
    const std::string extensibleFormat = PcmFormatBody() + Le16(22) + std::string(22, '\x02');
    const std::string format18 = PcmFormatBody() + Le16(0);
    const LocateCase cases[] = {
        {"canonical", test::CanonicalWav(Silence(10)), SampleData{44, 10}},
        {"data size 0", test::CanonicalWav(""), SampleData{44, 0}},
        // Chunk bodies hold no marker bytes here, so the scan meets "data" itself.
        {"LIST before data", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("LIST", Silence(14)) + Chunk("data", Silence(6))),
         SampleData{66, 6}},
        // 18-byte fmt: "data" at 38..41, the size at 42..45, samples from 46.
        {"fmt of 18 bytes", Riff(Chunk("fmt ", format18) + Chunk("data", Silence(3))), SampleData{46, 3}},
        {"extensible fmt of 40 bytes", Riff(Chunk("fmt ", extensibleFormat) + Chunk("data", Silence(4))),
         SampleData{68, 4}},
        // Past byte 100 the scan gives up and the chunk walk finds data, also
        // across an odd-sized chunk padded to an even length.
        {"data past byte 100",
         Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("junk", Silence(77)) + Chunk("data", Silence(5))),
         SampleData{130, 5}},
        {"size field 0xFFFFFFFF", Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(0xFFFFFFFF) + Silence(3),
         SampleData{44, 0xFFFFFFFF}},
        // Letters from {d, a, t} inside other chunks of a well-formed file: the
        // chunk walk finds the real data chunk.
        {"LIST text holding \"metadata\"",
         Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("LIST", "INFOICMT" + Le32(9) + "metadata" + '\0') +
              Chunk("data", Silence(7))),
         SampleData{74, 7}},  // 12 + fmt 24 + LIST 8 + 21 padded to 22 + 8
        {"RIFF size field reading \"atad\"",
         "RIFF" + std::string("atad") + "WAVE" + Chunk("fmt ", PcmFormatBody()) + Chunk("data", Silence(5)),
         SampleData{44, 5}},
        // The walk fails where "LIST" claims the size "tada", past the end of
        // the file; then the first run of four bytes from {d, a, t} wins, here
        // inside that size field.
        {"chunk walk fails, the scan finds a marker run",
         Riff(Chunk("fmt ", PcmFormatBody()) + "LIST" + "tada" + "data" + Le32(2) + "xy"),
         SampleData{48, 0x61746164}},
        // A size that carries the walk past 4 GiB must end it, not wrap it
        // back to the start of the file; the scan then finds "data".
        {"LIST size 0xFFFFFFF8 before data",
         Riff(Chunk("fmt ", PcmFormatBody())) + "LIST" + Le32(0xFFFFFFF8) + "data" + Le32(2) + "xy",
         SampleData{52, 2}},
        {"not a wave file, but a marker run", std::string("hello adda") + Le32(2) + "zz", SampleData{14, 2}},
        {"no marker and no RIFF", std::string(200, 'x'), std::nullopt},
        {"no data chunk", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("junk", Silence(90))), std::nullopt},
        // The size field after the run is cut off by the end of the file.
        {"marker at the end", Riff(Chunk("fmt ", PcmFormatBody())) + "data" + "\x01\x00", std::nullopt},
        {"chunk header cut off", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("junk", Silence(90)) + "dat"),
         std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = test::Vec(c.file);
        MemorySource source(bytes);
        EXPECT_EQ(LocateSampleData(source), c.expected);
        if (c.expected) {
            // The source is left at the first sample byte.
            unsigned char next = 0;
            const std::size_t read = source.Read({&next, 1});
            if (c.expected->offset < bytes.size()) {
                ASSERT_EQ(read, 1u);
                EXPECT_EQ(next, bytes[c.expected->offset]);
            }
        }
    }
}

// The scan tests at most the first 100 bytes: a run whose fourth byte is byte
// 99 counts, one whose fourth byte is byte 100 does not.
TEST(FindDataMarker, StopsAfter100Bytes) {
    const std::string atLimit = std::string(96, 'x') + "data" + Le32(7) + "samples";
    const std::string pastLimit = std::string(97, 'x') + "data" + Le32(7) + "samples";
    const auto insideBytes = test::Vec(atLimit);
    const auto outsideBytes = test::Vec(pastLimit);
    MemorySource inside(insideBytes);
    MemorySource outside(outsideBytes);
    EXPECT_EQ(FindDataMarker(inside), (SampleData{104, 7}));
    EXPECT_EQ(FindDataMarker(outside), std::nullopt);
}

}  // namespace
}  // namespace quendrel
