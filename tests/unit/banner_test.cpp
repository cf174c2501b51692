/*
 * Checks the comment banner that FormatBanner makes from a WAV header, once for an ordinary file
 * and once for a header full of extreme values. Each test builds raw bytes, turns them into a
 * WaveHeader with HeaderOf and compares the whole text with what ExpectedBanner makes of the field
 * lines.
 */
#include "core/header/banner.h"

#include <gtest/gtest.h>

#include "expected_text.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

using test::ExpectedBanner;

TEST(Banner, CanonicalHeader) {
    // The 160 here is the length of the sample data, and the expected field lines are built from
    // the same number; change both together.
    const WaveHeader header = test::HeaderOf(test::CanonicalWav(std::string(160, 'x')));
    EXPECT_EQ(FormatBanner(header), ExpectedBanner(test::CanonicalFieldLines(160)));
}

// 32-bit fields print signed, 16-bit fields unsigned; identifier bytes outside
// 0x20..0x7E print as \xNN so the comment line and the ASCII stay whole.
TEST(Banner, SignedSizesUnsignedShortsAndEscapedIdentifiers) {
    using test::Le16;
    using test::Le32;
    // The 44 header bytes in file order. Identifiers holding a zero byte carry an explicit length
    // of 4, since a plain literal would end at the zero. The same top bit reads differently by
    // width: 0x80000000 prints as -2147483648, while 0x8000 prints as 32768.
    const std::string bytes = std::string("R\0\r\n", 4) + Le32(0xFFFFFFFF) + "WA\x7F\x80" + "\xff mt" +
                              Le32(0x80000000) + Le16(0xFFFF) + Le16(65534) + Le32(0x7FFFFFFF) + Le32(0) +
                              Le16(0x8000) + Le16(0) + std::string("\0\0da", 4) + Le32(0x80000000);
    EXPECT_EQ(FormatBanner(test::HeaderOf(bytes)), ExpectedBanner("//              riff ID = R\\x00\\x0d\\x0a\r\n"
                                                          "//              fileSize = -1\r\n"
                                                          "//              Format = WA\\x7f\\x80\r\n"
                                                          "//              fmt = \\xff mt\r\n"
                                                          "//              fmtChunkSize = -2147483648\r\n"
                                                          "//              AudioFormat = 65535\r\n"
                                                          "//              NumChannels = 65534\r\n"
                                                          "//              SampleRate = 2147483647\r\n"
                                                          "//              ByteRate = 0\r\n"
                                                          "//              BlockAlign = 32768\r\n"
                                                          "//              BitsPerSample = 0\r\n"
                                                          "//              dataID = \\x00\\x00da\r\n"
                                                          "//              dataSize = -2147483648\r\n"));
}

}  // namespace
}  // namespace quendrel
