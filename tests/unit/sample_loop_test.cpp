/*
 * Checks the path of a loop from a file's "smpl" chunk to the frames it covers after a change of
 * sample rate. The first test builds wave files in memory from SamplerBody and TenFrames, reads
 * them through ReadFirmwareBytes and looks at the loop of the resulting sound. The second calls
 * ScaleLoop directly with loops, rates and frame counts. Both expect a SampleLoop whose end is one
 * past its last frame, or nullopt where no loop can be given.
 */
#include "core/wave/sample_loop.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "firmware_read.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Chunk;
using test::Le32;
using test::PcmFormatBody;
using test::Riff;

// The stored end is inclusive and SampleLoop's is not, so a record {2, 5} is expected back as
// SampleLoop{2, 6}.
struct LoopRecord {
    std::uint32_t start, end;  // as the chunk stores them: the last frame counted in
};

// A "smpl" chunk body claiming `claimed` loops and holding `records`.
std::string SamplerBody(std::uint32_t claimed, const std::vector<LoopRecord>& records) {
    // Nine 32-bit fields make 36 bytes before the first record, with the loop count in the eighth.
    // The count is independent of the records given, so a test can claim more loops than it
    // supplies.
    std::string body = Le32(0) + Le32(0) + Le32(125000) + Le32(60) + Le32(0) + Le32(0) + Le32(0) + Le32(claimed) +
                       Le32(0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A record takes 24 bytes, with start and end as its third and fourth fields. A body with
        // one record is thus 36 + 24 = 60 bytes, and cutting it to 36 + 23 leaves that record a
        // byte short.
        body += Le32(static_cast<std::uint32_t>(i)) + Le32(0) + Le32(records[i].start) + Le32(records[i].end) +
                Le32(0) + Le32(0);
    }
    return body;
}

// Ten frames of 16-bit mono, then `after` (the chunks that follow the data).
std::string TenFrames(const std::string& after) {
    // 20 bytes at two per frame give frames 0 to 9, so a stored end of 9 is the last that fits and
    // 10 is already too far.
    return Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("data", std::string(20, '\x11')) + after);
}

// Two cases guard against 32-bit wrap-around. 0x0AAAAAAB records of 24 bytes come to 2^32 + 8,
// which would wrap to 8 and seem to fit; a stored end of 0xFFFFFFFF plus one would wrap to 0.
TEST(ReadFirmwareSound, TheFirstLoopThatFitsTheSound) {
    const std::string oneLoop = Chunk("smpl", SamplerBody(1, {{2, 5}}));
    const struct {
        const char* name;
        std::string file;
        bool wholeFile = false;
        std::optional<SampleLoop> loop;
    } cases[] = {
        {"one loop, its end counted in", TenFrames(oneLoop), false, SampleLoop{2, 6}},
        {"the same for the whole file", TenFrames(oneLoop), true, SampleLoop{2, 6}},
        {"before the data", Riff(Chunk("fmt ", PcmFormatBody()) + oneLoop + Chunk("data", std::string(20, 'x'))),
         false, SampleLoop{2, 6}},
        {"two loops: the first", TenFrames(Chunk("smpl", SamplerBody(2, {{7, 8}, {0, 9}}))), false, SampleLoop{7, 9}},
        {"the whole sound", TenFrames(Chunk("smpl", SamplerBody(1, {{0, 9}}))), false, SampleLoop{0, 10}},
        {"one frame", TenFrames(Chunk("smpl", SamplerBody(1, {{9, 9}}))), false, SampleLoop{9, 10}},
        {"the first smpl chunk", TenFrames(oneLoop + Chunk("smpl", SamplerBody(1, {{0, 1}}))), false,
         SampleLoop{2, 6}},
        {"no smpl chunk", TenFrames(""), false, std::nullopt},
        {"no loop", TenFrames(Chunk("smpl", SamplerBody(0, {}))), false, std::nullopt},
        {"start after end", TenFrames(Chunk("smpl", SamplerBody(1, {{6, 5}}))), false, std::nullopt},
        {"end past the frames", TenFrames(Chunk("smpl", SamplerBody(1, {{2, 10}}))), false, std::nullopt},
        {"the largest end", TenFrames(Chunk("smpl", SamplerBody(1, {{2, 0xFFFFFFFF}}))), false, std::nullopt},
        {"the first loop malformed, the second fine", TenFrames(Chunk("smpl", SamplerBody(2, {{6, 5}, {1, 2}}))),
         false, std::nullopt},
        {"fewer loops than claimed", TenFrames(Chunk("smpl", SamplerBody(2, {{2, 5}}))), false, std::nullopt},
        {"a count that overflows 32 bits", TenFrames(Chunk("smpl", SamplerBody(0x0AAAAAAB, {{2, 5}}))), false,
         std::nullopt},
        {"a record cut short", TenFrames(Chunk("smpl", SamplerBody(1, {{2, 5}}).substr(0, 36 + 23))), false,
         std::nullopt},
        // The walk reads the chunk's size, not what follows it: the record
        // lies past the chunk, in the next one, and is not read.
        {"a record past the chunk",
         TenFrames("smpl" + Le32(36) + SamplerBody(1, {}) + Chunk("junk", Le32(0) + Le32(0) + Le32(2) + Le32(5) +
                                                                             Le32(0) + Le32(0))),
         false, std::nullopt},
        {"a file that ends in the record", TenFrames(oneLoop).substr(0, TenFrames(oneLoop).size() - 1), false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareSoundRead read = test::ReadFirmwareBytes(c.file, c.wholeFile, false);
        // A loop that is refused must not cost the sound: the read still has to succeed, with only
        // the loop left out.
        ASSERT_TRUE(read.sound.has_value()) << read.problem;
        EXPECT_EQ(read.sound->loop, c.loop);
    }
}

// Each bound times the rates' ratio, to the nearest frame, a half up; then
// within the sound, never shorter than a frame.
TEST(ScaleLoop, NearestFrameHeldWithinTheSound) {
    // With kMax the products need 64 bits, and the end kMax + 1 does not fit in 32 by itself. In
    // the largest-rates case, kMax * (kMax - 1) / kMax must come out as exactly kMax - 1.
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    const struct {
        const char* name;
        SampleLoop loop;
        std::uint32_t from, to;
        std::uint64_t frames;
        std::optional<SampleLoop> scaled;
    } cases[] = {
        {"the same rate", {2, 6}, 8000, 8000, 10, SampleLoop{2, 6}},
        {"doubled", {2, 6}, 8000, 16000, 20, SampleLoop{4, 12}},
        // 3 * 2/4 = 1.5 and 5 * 2/4 = 2.5: halves go up.
        {"halves up", {3, 5}, 4, 2, 5, SampleLoop{2, 3}},
        // 1 * 3/4 = 0.75 and 6 * 3/4 = 4.5
        {"to the nearest", {1, 6}, 4, 3, 6, SampleLoop{1, 5}},
        // 44100 -> 8000: 100 -> 18.14, 200 -> 36.28
        {"down", {100, 200}, 44100, 8000, 40, SampleLoop{18, 36}},
        {"an end past the converted sound", {2, 10}, 8000, 16000, 19, SampleLoop{4, 19}},
        // 5 and 6 at a tenth: 0.5 and 0.6, both 1.
        {"a loop gone to nothing keeps a frame", {5, 6}, 10, 1, 3, SampleLoop{1, 2}},
        {"at the end, the last frame", {9, 10}, 10, 1, 1, SampleLoop{0, 1}},
        {"wholly past the end, the last frame", {8, 10}, 8000, 16000, 12, SampleLoop{11, 12}},
        {"a sound of no frames", {0, 1}, 8000, 16000, 0, std::nullopt},
        {"no rate", {0, 1}, 0, 16000, 10, std::nullopt},
        {"the largest numbers", {kMax, std::uint64_t{kMax} + 1}, 1, kMax, 100, SampleLoop{99, 100}},
        {"the largest rates", {kMax - 1, kMax}, kMax, kMax - 1, std::uint64_t{1} << 40,
         SampleLoop{kMax - 2, kMax - 1}},
    };
    // Where a loop lands past the sound, the start is pulled back too: {8, 10} doubled is {16,
    // 20}, and 12 frames leave {11, 12}. No frames or a source rate of 0 must give nullopt, since
    // there is no frame to keep or no ratio to form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaleLoop(c.loop, c.from, c.to, c.frames), c.scaled);
    }
}

}  // namespace
}  // namespace quendrel
