/*
 * Feeds hand-built 44-byte headers to the decoder through HeaderOf, and checks that each field
 * arrives in its member with the right sign and that IsWave looks at the format bytes alone.
 */
#include "core/wave/wave_header.h"

#include <gtest/gtest.h>

#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Le16;
using test::Le32;

// Copies exactly four bytes and no terminator, so text must supply four.
std::array<unsigned char, 4> Id(const char* text) {
    std::array<unsigned char, 4> id{};
    std::memcpy(id.data(), text, 4);
    return id;
}

TEST(WaveHeader, DecodesEveryFieldInFileOrder) {
    // The sizes are read as signed, so 0x80000000 becomes INT32_MIN and 0xFFFFFFFF becomes -1,
    // while 0xFFFF channels stay 65535.
    const WaveHeader h = test::HeaderOf("RIFF" + Le32(0x80000000) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(0xFFFF) +
                                Le32(44100) + Le32(88200) + Le16(2) + Le16(16) + "data" + Le32(0xFFFFFFFF));
    EXPECT_EQ(h.riffID, Id("RIFF"));
    EXPECT_EQ(h.fileSize, INT32_MIN);
    EXPECT_EQ(h.Format, Id("WAVE"));
    EXPECT_EQ(h.fmt, Id("fmt "));
    EXPECT_EQ(h.fmtChunkSize, 16);
    EXPECT_EQ(h.AudioFormat, 1);
    EXPECT_EQ(h.NumChannels, 65535);
    EXPECT_EQ(h.SampleRate, 44100);
    EXPECT_EQ(h.ByteRate, 88200);
    EXPECT_EQ(h.BlockAlign, 2);
    EXPECT_EQ(h.BitsPerSample, 16);
    EXPECT_EQ(h.dataID, Id("data"));
    EXPECT_EQ(h.dataSize, -1);
}

TEST(WaveHeader, WaveTestComparesBytes8To11CaseSensitively) {
    // 32 bytes, which bring the 12 put before them to a full header of 44.
    const std::string rest = "fmt " + std::string(28, '\0');
    struct Case {
        const char* format;
        bool wave;
    } cases[] = {{"WAVE", true}, {"wave", false}, {"WAV ", false}, {"AVEW", false}, {"WAVe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(IsWave(test::HeaderOf("RIFF" + Le32(0) + c.format + rest)), c.wave);
    }
    // Nothing but bytes 8 to 11 is tested.
    EXPECT_TRUE(IsWave(test::HeaderOf("XXXX" + Le32(0) + "WAVE" + std::string(32, '\xFF'))));
}

}  // namespace
}  // namespace quendrel
