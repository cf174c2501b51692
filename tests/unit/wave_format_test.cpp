/*
 * Checks how a WAV file's format is read, from the inside out: a bare fmt body decoded to a
 * WaveFormat, frames counted from such a format and a number of bytes, the chunks of a whole file,
 * and last the sound taken from a file for firmware. Each test walks a table of cases and names
 * the one at hand through SCOPED_TRACE. The two readers of whole files report a refusal as a
 * problem text beside an empty optional, so their tests look into the result only once it is known
 * to be there.
 */
#include "core/wave/wave_format.h"

#include <gtest/gtest.h>

#include "firmware_read.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::Chunk;
using test::Le16;
using test::Le32;
using test::PcmFormatBody;
using test::Riff;

// An extensible fmt body: 16 common bytes, cbSize 22, valid bits, channel
// mask, and the sub-format GUID {tag-0000-0010-8000-00aa00389b71}.
std::string ExtensibleBody(std::uint16_t tag, std::uint16_t bits, const std::string& guidTail) {
    // With two channels at 48000 Hz, 24 bits give a byte rate of 288000 and a block align of 6.
    // The 22 counts what follows it: 2 + 4 + 16 bytes. The tag and the zero after it are the
    // GUID's first four bytes, at offset 24 of the body, and guidTail must supply the other 12.
    return Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(48000 * 2 * bits / 8) + Le16(2 * bits / 8) + Le16(bits) +
           Le16(22) + Le16(bits) + Le32(3) + Le16(tag) + Le16(0) + guidTail;
}
// The length is given because the first byte is zero: without it the string would be empty.
const std::string kGuidTail("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);

TEST(DecodeWaveFormat, CommonFieldsAndTheEncoding) {
    const struct {
        const char* name;
        // The extensible body cut to 30 bytes still holds its tag but only 2 of the 12 tail bytes,
        // so the tag is not taken. The MS ADPCM body ends after 20 bytes although its cbSize
        // claims 32, and its frames per block are read all the same.
        std::string body;
        // The seventh value is the encoding in effect: the format tag, or the tag inside the GUID
        // of an extensible format, with 0xFFFE kept when the GUID yields none. The eighth, frames
        // per block, is for ADPCM: the stray 9 after a PCM body leaves it 0.
        std::optional<WaveFormat> expected;
    } cases[] = {
        {"PCM", PcmFormatBody(), WaveFormat{1, 1, 8000, 16000, 2, 16, 1}},
        {"u-law with cbSize", Le16(7) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8) + Le16(0),
         WaveFormat{7, 1, 8000, 8000, 1, 8, 7}},
        {"extensible PCM", ExtensibleBody(1, 24, kGuidTail), WaveFormat{0xFFFE, 2, 48000, 288000, 6, 24, 1}},
        {"extensible float", ExtensibleBody(3, 32, kGuidTail), WaveFormat{0xFFFE, 2, 48000, 384000, 8, 32, 3}},
        // A GUID outside the family of format tags tells nothing more.
        {"extensible, other GUID", ExtensibleBody(1, 16, std::string(12, '\x5a')),
         WaveFormat{0xFFFE, 2, 48000, 192000, 4, 16, 0xFFFE}},
        {"extensible cut short", ExtensibleBody(1, 16, kGuidTail).substr(0, 30),
         WaveFormat{0xFFFE, 2, 48000, 192000, 4, 16, 0xFFFE}},
        {"15 bytes", PcmFormatBody().substr(0, 15), std::nullopt},
        // IMA and MS ADPCM give their frames per block after cbSize.
        {"IMA ADPCM", Le16(0x11) + Le16(1) + Le32(8000) + Le32(4055) + Le16(256) + Le16(4) + Le16(2) + Le16(505),
         WaveFormat{0x11, 1, 8000, 4055, 256, 4, 0x11, 505}},
        {"IMA ADPCM, cbSize 0", Le16(0x11) + Le16(1) + Le32(8000) + Le32(4055) + Le16(256) + Le16(4) + Le16(0),
         WaveFormat{0x11, 1, 8000, 4055, 256, 4, 0x11, 0}},
        // Bytes after a cbSize of 0 are no field of the format.
        {"IMA ADPCM, cbSize 0 and two bytes more",
         Le16(0x11) + Le16(1) + Le32(8000) + Le32(4055) + Le16(256) + Le16(4) + Le16(0) + Le16(0x1234),
         WaveFormat{0x11, 1, 8000, 4055, 256, 4, 0x11, 0}},
        {"MS ADPCM", Le16(2) + Le16(2) + Le32(8000) + Le32(8000) + Le16(512) + Le16(4) + Le16(32) + Le16(500),
         WaveFormat{2, 2, 8000, 8000, 512, 4, 2, 500}},
        {"PCM with a stray field", Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(16) + Le16(2) +
             Le16(9), WaveFormat{1, 1, 8000, 16000, 2, 16, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = test::Vec(c.body);
        EXPECT_EQ(DecodeWaveFormat(bytes), c.expected);
    }
}

// Frames as a player counts them: for ADPCM from the fact chunk, else from
// the blocks with a partial last block counted by its bytes.
TEST(CountFrames, BlocksFactAndPartialBlocks) {
    // A mono block opens with a 4-byte header that holds one frame, and each byte after it holds
    // two: 1 + 252 * 2 = 505. A remainder of 10 bytes thus gives 1 + 12 frames, one of 4 bytes
    // gives 1, and one of 3 gives none.
    const WaveFormat imaMono{0x11, 1, 8000, 4055, 256, 4, 0x11, 505};
    // Frames per block are 0 here, so they are computed: 8 header bytes for one frame, then 504
    // bytes at one frame each. Stereo data comes in groups of 8 bytes, 4 for each channel, so a
    // remainder of 8 + 8 + 7 gives 1 + 8 frames and the last 7 bytes give none.
    const WaveFormat imaStereo{0x11, 2, 8000, 8110, 512, 4, 0x11, 0};
    // The mono header takes 7 bytes and holds two frames, so a remainder of 17 bytes gives 2 + 10
    // * 2 = 22.
    const WaveFormat msAdpcm{2, 1, 8000, 4096, 256, 4, 2, 500};
    const WaveFormat pcm{1, 2, 8000, 32000, 4, 16, 1};
    const struct {
        const char* name;
        WaveFormat format;
        std::uint64_t bytes;
        // For ADPCM the smaller count wins: a fact of 700 replaces the 1010 frames in the blocks,
        // one of 5000 does not.
        std::optional<std::uint32_t> fact;
        std::uint32_t perBlock;
        // Where the format says 500 frames per block, 255 leftover bytes would come to 1 + 251 * 2
        // = 503 and are held at 500, so 1000 in all. A block align of 0 gives 0 frames, not a
        // division by zero.
        std::uint64_t frames;
    } cases[] = {
        {"IMA, whole blocks", imaMono, 512, std::nullopt, 505, 1010},
        {"IMA, the fact chunk", imaMono, 512, 700u, 505, 700},
        {"IMA, a fact beyond the blocks", imaMono, 512, 5000u, 505, 1010},
        {"IMA, a partial block of 10 bytes", imaMono, 256 + 10, std::nullopt, 505, 505 + 1 + 12},
        {"IMA, a block of its header only", imaMono, 256 + 4, std::nullopt, 505, 506},
        {"IMA, 3 bytes left", imaMono, 256 + 3, std::nullopt, 505, 505},
        // A partial block holds no more frames than the format says a block does.
        {"IMA, a partial block past the fmt's frames per block", WaveFormat{0x11, 1, 8000, 4055, 256, 4, 0x11, 500},
         256 + 255, std::nullopt, 500, 1000},
        {"IMA stereo, computed", imaStereo, 1024, std::nullopt, 505, 1010},
        {"IMA stereo, a partial block", imaStereo, 512 + 8 + 8 + 7, std::nullopt, 505, 505 + 9},
        {"MS ADPCM", msAdpcm, 256 + 17, std::nullopt, 500, 500 + 22},
        {"PCM ignores a fact chunk", pcm, 400, 7u, 1, 100},
        {"no block align", WaveFormat{1, 1, 8000, 0, 0, 16, 1}, 400, std::nullopt, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameCount count = CountFrames(c.format, c.bytes, c.fact);
        EXPECT_EQ(count.perBlock, c.perBlock);
        EXPECT_EQ(count.frames, c.frames);
    }
}

TEST(ReadWaveChunks, FormatBeforeDataOrTheReason) {
    const WaveFormat pcm{1, 1, 8000, 16000, 2, 16, 1};
    const struct {
        const char* name;
        std::string file;
        // Offset and length of the samples. With LIST between, 36 bytes up to the end of fmt, 8 +
        // 5 + 1 for LIST and its pad byte, and 8 for the data chunk's header make 58.
        std::optional<SampleData> data;
        const char* problem;
    } cases[] = {
        {"canonical", test::CanonicalWav("abcd"), SampleData{44, 4}, ""},
        {"LIST between", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("LIST", "INFOx") + Chunk("data", "ab")),
         SampleData{58, 2}, ""},
        {"not RIFF", std::string("RIFX") + Le32(4) + "WAVE", std::nullopt, "not a RIFF/WAVE file"},
        {"lower-case wave", "RIFF" + Le32(4) + "wave" + Chunk("fmt ", PcmFormatBody()), std::nullopt,
         "not a RIFF/WAVE file"},
        {"data before fmt", Riff(Chunk("data", "ab") + Chunk("fmt ", PcmFormatBody())), std::nullopt,
         "no \"fmt \" chunk before the \"data\" chunk"},
        {"no data", Riff(Chunk("fmt ", PcmFormatBody())), std::nullopt, "no \"data\" chunk"},
        {"fmt too short", Riff(Chunk("fmt ", "12345678") + Chunk("data", "ab")), std::nullopt,
         "the \"fmt \" chunk is shorter than 16 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = test::Vec(c.file);
        MemorySource source(bytes);
        const WaveChunksRead read = ReadWaveChunks(source);
        EXPECT_EQ(read.problem, c.problem);
        // Both must agree before chunks is dereferenced below.
        ASSERT_EQ(read.chunks.has_value(), c.data.has_value());
        if (c.data) {
            EXPECT_EQ(read.chunks->data, *c.data);
            EXPECT_EQ(read.chunks->format, pcm);
        }
    }
}

TEST(ReadFirmwareSound, ArrayBytesAndShortData) {
    const std::string canonical = test::CanonicalWav("abcdef");
    // The data chunk is added outside Riff, so the RIFF size of 28 does not count it either, yet
    // it must be found.
    const std::string shortData = Riff(Chunk("fmt ", PcmFormatBody())) + "data" + Le32(10) + "abcd";
    const std::string noBlockAlign =
        Riff(Chunk("fmt ", Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(0) + Le16(16)) + Chunk("data", "ab"));
    const struct {
        const char* name;
        std::string file;
        bool wholeFile, allowShort;
        // For the 50-byte canonical file, wholeFile moves firstByte from 44 to 0 and length from 6
        // to 50, while dataLength stays 6.
        std::uint64_t firstByte, dataLength, length;  // length 0 with a problem: no sound
        const char* problem;
    } cases[] = {
        {"samples", canonical, false, false, 44, 6, 6, ""},
        {"whole file", canonical, true, false, 0, 6, 50, ""},
        {"short data", shortData, false, false, 0, 0, 0,
         "the data chunk ends early: its size field claims 10 bytes, the file holds 4"},
        {"short data allowed", shortData, false, true, 44, 4, 4, ""},
        {"block align 0", noBlockAlign, false, false, 0, 0, 0, "the \"fmt \" chunk gives a block align of 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareSoundRead read = test::ReadFirmwareBytes(c.file, c.wholeFile, c.allowShort);
        EXPECT_EQ(read.problem, c.problem);
        ASSERT_EQ(read.sound.has_value(), *c.problem == '\0');
        if (!read.sound) continue;
        EXPECT_EQ(read.firstByte, c.firstByte);
        EXPECT_EQ(read.sound->dataLength, c.dataLength);
        EXPECT_EQ(read.sound->length, c.length);
    }
}

}  // namespace
}  // namespace quendrel
