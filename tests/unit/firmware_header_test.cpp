/*
 * Builds sounds in memory, has the header generator write them, and compares the text either whole
 * or by the fragments a case is about. MakeSound and Firmware supply the inputs, and Header runs
 * the writer, so each test that goes through Header also checks the predicted length and the
 * progress total. The constants for the preamble, the macros and the descriptor type are pieces
 * shared by the expected texts. DurationInTheComment asks the header text for one array head
 * directly, and CommentText is tested on its own. The expected lines end in CR LF, so a change of
 * line ending fails the comparisons.
 */
#include "core/header/firmware_header.h"

#include <gtest/gtest.h>

#include "core/header/header_writer.h"
#include "core/header/make_header_text.h"
#include "recording_progress.h"
#include "wav_fixture.h"

namespace quendrel {
namespace {

// The values run in the order of a wave file's fmt chunk: tag, channels, sample rate, byte rate,
// block align, bits. They have to agree with each other: 8000 frames of 2 bytes make the byte rate
// 16000.
const WaveFormat kPcm16Mono{1, 1, 8000, 16000, 2, 16, 1};

// Sets dataLength, the size of the samples, and length, the size of the array, to the same number;
// whole-file cases raise length afterwards. The frame fields keep their defaults, so for PCM the
// expected frame count follows from dataLength and the block align: 3 bytes at 2 per frame give 1
// frame.
Sound MakeSound(const std::string& name, const std::string& fileName, const WaveFormat& format, std::size_t bytes) {
    Sound sound;
    sound.name = name;
    sound.fileName = fileName;
    sound.format = format;
    sound.dataLength = bytes;
    sound.length = bytes;
    return sound;
}

// The whole header for `sounds`, each array's bytes from `arrays`.
std::string Header(const HeaderFormat& format, const std::vector<Sound>& sounds,
                   const std::vector<std::string>& arrays) {
    // Filled completely before the first source is made from it. Were the two loops merged, a
    // growing outer vector could move an element that an earlier source was built on.
    std::vector<std::vector<unsigned char>> bytes;
    std::vector<MemorySource> sources;
    for (const std::string& array : arrays) bytes.push_back(test::Vec(array));
    for (const auto& b : bytes) sources.emplace_back(b);
    const auto text = MakeHeaderText(format);
    MemoryOutput sink;
    test::RecordingProgress progress;
    // The writer asks for a source by the position of its sound, so arrays must hold one entry for
    // each sound, in the same order. A missing entry would index past the end of sources.
    WriteHeader(*text, sounds, [&sources](std::size_t i) -> ByteSource& { return sources[i]; }, sink, progress);
    // Length is worked out from the sounds alone, without their bytes, and must match what was
    // really written. A change to the written text that Length does not follow fails here, even in
    // tests that only look for a fragment.
    EXPECT_EQ(text->Length(sounds), sink.text().size());
    // The progress counts the bytes of every array, the whole file's too.
    std::uint64_t total = 0;
    // Adds length and not dataLength: a whole file of 48 bytes with 4 bytes of samples counts as
    // 48. For an empty sound the total is 0, and the progress is still expected to be shown and
    // hidden.
    for (const Sound& sound : sounds) total += sound.length;
    EXPECT_EQ(progress.events(), "show " + std::to_string(total) + ",hide");
    return sink.text();
}

// Sets the style alone. With the other options at their defaults the header has hex entries, no
// table, no attribute and no alignment, so each test changes just the options it is about.
HeaderFormat Firmware() {
    HeaderFormat format;
    format.style = HeaderFormat::Style::Firmware;
    return format;
}

// Opens the expected text of the three tests that compare a header whole, ahead of the include
// guard.
const char* const kPreamble =
    "/* Sound data for firmware, written by quendrel-cli: edit the sounds, not this file. */\r\n";
// The outer #ifndef lets several generated headers be included in one source file without defining
// the macro twice. Compilers that do not define __GNUC__ get an empty macro, so the declarations
// that use it still compile there.
const char* const kUnused =
    "#ifndef QUENDREL_UNUSED\r\n"
    "#if defined(__GNUC__)\r\n"
    "#define QUENDREL_UNUSED __attribute__((unused))\r\n"
    "#else\r\n"
    "#define QUENDREL_UNUSED\r\n"
    "#endif\r\n"
    "#endif\r\n";

// The descriptors and table entries are initialised by position, so the order here has to match
// theirs: data, length, sample rate, frames, frames per block, channels, bits, format, block
// align. The guard lets headers included together share one definition. WholeFilesHaveNoDescriptor
// searches for this text as one piece.
const char* const kSoundType =
    "#ifndef QUENDREL_SOUND_V2_TYPE\r\n"
    "#define QUENDREL_SOUND_V2_TYPE\r\n"
    "struct quendrel_sound_v2 {\r\n"
    "    const uint8_t *data;\r\n"
    "    uint32_t length;\r\n"
    "    uint32_t sample_rate;\r\n"
    "    uint32_t frames;\r\n"
    "    uint32_t frames_per_block;\r\n"
    "    uint16_t channels;\r\n"
    "    uint16_t bits_per_sample;\r\n"
    "    uint16_t format;\r\n"
    "    uint16_t block_align;\r\n"
    "};\r\n"
    "#endif\r\n";

// The comment and constants of a 3-byte "beep.wav", 16-bit mono at 8 kHz.
const char* const kBeepConstants =
    "/* beep: beep.wav, 8000 Hz, 1 channel, 16 bits, PCM, 1 frame, 0.000 s */\r\n"
    "#define BEEP_SAMPLE_RATE 8000u\r\n"
    "#define BEEP_CHANNELS 1u\r\n"
    "#define BEEP_BITS_PER_SAMPLE 16u\r\n"
    "#define BEEP_BLOCK_ALIGN 2u\r\n"
    "#define BEEP_FRAMES_PER_BLOCK 1u\r\n"
    "#define BEEP_FORMAT 1u\r\n"
    "#define BEEP_FRAMES 1u\r\n"
    "#define BEEP_LENGTH 3u\r\n";

// The plainest header, compared whole. The sound is 3 bytes long with a block align of 2, so it
// counts 1 frame while BEEP_LENGTH stays 3: the odd byte is kept in the array but makes no frame.
// One frame at 8000 Hz lasts 0.000125 s, which the comment shows as 0.000 s.
TEST(FirmwareHeader, OneSoundWithEntries) {
    const std::string expected = std::string(kPreamble) +
        "#ifndef QUENDREL_BEEP_H\r\n"
        "#define QUENDREL_BEEP_H\r\n"
        "\r\n"
        "#include <stdint.h>\r\n"
        "\r\n" + kUnused +
        "\r\n" + kSoundType +
        "\r\n" + kBeepConstants +
        "static const uint8_t beep[BEEP_LENGTH] QUENDREL_UNUSED = {\r\n"
        "    0x00, 0x7f, 0x80,\r\n"
        "};\r\n"
        "static const uint32_t beep_len QUENDREL_UNUSED = BEEP_LENGTH;\r\n"
        "static const struct quendrel_sound_v2 beep_sound QUENDREL_UNUSED = {beep, BEEP_LENGTH, BEEP_SAMPLE_RATE, "
        "BEEP_FRAMES, BEEP_FRAMES_PER_BLOCK, BEEP_CHANNELS, BEEP_BITS_PER_SAMPLE, BEEP_FORMAT, BEEP_BLOCK_ALIGN};\r\n"
        "\r\n"
        "#endif /* QUENDREL_BEEP_H */\r\n";
    // The length 3 is given because the first byte is NUL; built from the pointer alone, the
    // string would be empty.
    EXPECT_EQ(Header(Firmware(), {MakeSound("beep", "beep.wav", kPcm16Mono, 3)}, {std::string("\x00\x7f\x80", 3)}),
              expected);
}

// Four options together, to show how they combine. The alignment goes in front of each array, and
// the attribute follows the unused marker on arrays, descriptors and the table. The plain uint32_t
// values, such as a_len and sounds_count, take neither.
TEST(FirmwareHeader, LiteralsTableAttributeAndAlignment) {
    HeaderFormat format = Firmware();
    // A literal ends in a NUL of its own, so the arrays are declared one byte longer than their
    // sound. A_LENGTH stays 2 for the array a[A_LENGTH + 1], and a reader that goes by the length
    // never meets the extra byte.
    format.literal = true;
    format.table = "sounds";
    format.attribute = "PROGMEM";
    format.align = 4;
    // Two channels of one byte each make a block of 2 bytes, and 44100 such blocks a second make
    // 88200. The 4 bytes given below are therefore 2 frames, and tag 7 appears as u-law in the
    // comment.
    const WaveFormat ulaw{7, 2, 44100, 88200, 2, 8, 7};
    // The include guard joins the names of both sounds and of the table, as A_B2_SOUNDS. Inside
    // each literal a backslash at the line end joins the lines, so the line breaks add no bytes to
    // the sound. The warning for overlong strings is switched off before the first array and
    // restored after the table, so the including program keeps its own settings.
    const std::string expected = std::string(kPreamble) +
        "#ifndef QUENDREL_A_B2_SOUNDS_H\r\n"
        "#define QUENDREL_A_B2_SOUNDS_H\r\n"
        "\r\n"
        "#include <stdint.h>\r\n"
        "\r\n" + kUnused +
        "#ifndef QUENDREL_ALIGNED\r\n"
        "#if defined(__GNUC__)\r\n"
        "#define QUENDREL_ALIGNED(n) __attribute__((aligned(n)))\r\n"
        "#elif defined(__cplusplus) && __cplusplus >= 201103L\r\n"
        "#define QUENDREL_ALIGNED(n) alignas(n)\r\n"
        "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\r\n"
        "#define QUENDREL_ALIGNED(n) _Alignas(n)\r\n"
        "#else\r\n"
        "#error \"the arrays of this header need an alignment this compiler cannot be asked for\"\r\n"
        "#endif\r\n"
        "#endif\r\n"
        "\r\n" + kSoundType +
        "\r\n"
        "/* Each array holds its sound as a string literal, and one byte more for its closing NUL. */\r\n"
        "#if defined(__GNUC__)\r\n"
        "#pragma GCC diagnostic push\r\n"
        "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\r\n"
        "#endif\r\n"
        "\r\n"
        "/* a: a.wav, 8000 Hz, 1 channel, 16 bits, PCM, 1 frame, 0.000 s */\r\n"
        "#define A_SAMPLE_RATE 8000u\r\n"
        "#define A_CHANNELS 1u\r\n"
        "#define A_BITS_PER_SAMPLE 16u\r\n"
        "#define A_BLOCK_ALIGN 2u\r\n"
        "#define A_FRAMES_PER_BLOCK 1u\r\n"
        "#define A_FORMAT 1u\r\n"
        "#define A_FRAMES 1u\r\n"
        "#define A_LENGTH 2u\r\n"
        "QUENDREL_ALIGNED(4) static const uint8_t a[A_LENGTH + 1] QUENDREL_UNUSED PROGMEM = {\r\n"
        "    \"\\\r\n"
        "\\x01\\x22\\\r\n"
        "\"\r\n"
        "};\r\n"
        "static const uint32_t a_len QUENDREL_UNUSED = A_LENGTH;\r\n"
        "static const struct quendrel_sound_v2 a_sound QUENDREL_UNUSED PROGMEM = {a, A_LENGTH, A_SAMPLE_RATE, "
        "A_FRAMES, A_FRAMES_PER_BLOCK, A_CHANNELS, A_BITS_PER_SAMPLE, A_FORMAT, A_BLOCK_ALIGN};\r\n"
        "\r\n"
        "/* b2: B 2.wav, 44100 Hz, 2 channels, 8 bits, u-law, 2 frames, 0.000 s */\r\n"
        "#define B2_SAMPLE_RATE 44100u\r\n"
        "#define B2_CHANNELS 2u\r\n"
        "#define B2_BITS_PER_SAMPLE 8u\r\n"
        "#define B2_BLOCK_ALIGN 2u\r\n"
        "#define B2_FRAMES_PER_BLOCK 1u\r\n"
        "#define B2_FORMAT 7u\r\n"
        "#define B2_FRAMES 2u\r\n"
        "#define B2_LENGTH 4u\r\n"
        "QUENDREL_ALIGNED(4) static const uint8_t b2[B2_LENGTH + 1] QUENDREL_UNUSED PROGMEM = {\r\n"
        "    \"\\\r\n"
        "\\xff\\x00\\x0a\\xa0\\\r\n"
        "\"\r\n"
        "};\r\n"
        "static const uint32_t b2_len QUENDREL_UNUSED = B2_LENGTH;\r\n"
        "static const struct quendrel_sound_v2 b2_sound QUENDREL_UNUSED PROGMEM = {b2, B2_LENGTH, B2_SAMPLE_RATE, "
        "B2_FRAMES, B2_FRAMES_PER_BLOCK, B2_CHANNELS, B2_BITS_PER_SAMPLE, B2_FORMAT, B2_BLOCK_ALIGN};\r\n"
        "\r\n"
        "static const struct quendrel_sound_v2 sounds[] QUENDREL_UNUSED PROGMEM = {\r\n"
        "    {a, A_LENGTH, A_SAMPLE_RATE, A_FRAMES, A_FRAMES_PER_BLOCK, A_CHANNELS, A_BITS_PER_SAMPLE, A_FORMAT, "
        "A_BLOCK_ALIGN},\r\n"
        "    {b2, B2_LENGTH, B2_SAMPLE_RATE, B2_FRAMES, B2_FRAMES_PER_BLOCK, B2_CHANNELS, B2_BITS_PER_SAMPLE, "
        "B2_FORMAT, B2_BLOCK_ALIGN},\r\n"
        "};\r\n"
        "static const uint32_t sounds_count QUENDREL_UNUSED = 2u;\r\n"
        "\r\n"
        "#if defined(__GNUC__)\r\n"
        "#pragma GCC diagnostic pop\r\n"
        "#endif\r\n"
        "\r\n"
        "#endif /* QUENDREL_A_B2_SOUNDS_H */\r\n";
    // The bytes include a double quote (0x22) and a line feed (0x0a), which would break a literal
    // if written raw; they must come out as hex escapes like the others. The name b2 forms the
    // identifiers, while the file name with its space appears only in the comment. The second
    // array has a NUL inside and so needs its length.
    EXPECT_EQ(Header(format, {MakeSound("a", "a.wav", kPcm16Mono, 2), MakeSound("b2", "B 2.wav", ulaw, 4)},
                     {"\x01\x22", std::string("\xff\x00\x0a\xa0", 4)}),
              expected);
}

// With far set there is no C array: the bytes are assembler data, and the C side sees a length,
// constants and an extern descriptor whose data field is a 32 bit address. Both sounds have an odd
// length, 3 and 21, so the alignment after the data matters too.
TEST(FirmwareHeader, FarSoundsAreAssemblerWithNearDescriptors) {
    HeaderFormat format = Firmware();
    // Combined with an alignment of 4 and a table, so that one text covers the sounds, their
    // descriptors and an array of descriptors. The align value appears as .balign 4 ahead of each
    // sound's label.
    format.far = true;
    format.align = 4;
    format.table = "all";
    // One byte is one frame here, so 21 bytes are 21 frames, and 21 / 16000 s rounds to 0.001 s.
    const WaveFormat u8{1, 1, 16000, 16000, 1, 8, 1};
    // A descriptor is five .long values and four .short values, 5 * 4 + 4 * 2 = 28 bytes, and the
    // table of two is 56; these .size values must change along with the struct. The numbers follow
    // the order of the struct fields. The .ifndef keeps a symbol from being defined twice in one
    // assembly, and the comdat group lets the linker keep one copy when several objects include
    // the header. QUENDREL_FAR__OPEN is undefined after each sound because the next one defines it
    // with its own name.
    const std::string expected = std::string(kPreamble) +
        "#ifndef QUENDREL_BEEP_R1_ALL_H\r\n"
        "#define QUENDREL_BEEP_R1_ALL_H\r\n"
        "\r\n"
        "#include <stdint.h>\r\n"
        "\r\n" + kUnused +
        "\r\n"
        "#if !defined(__AVR_HAVE_ELPM__)\r\n"
        "#error \"these sounds were written with quendrel-cli --far, for AVR chips with more than 64 KiB of flash "
        "(ATmega1280, ATmega2560)\"\r\n"
        "#endif\r\n"
        "#if defined(QUENDREL_AVR_PLAYER__INCLUDED) && !defined(QUENDREL_PLAYER_FAR)\r\n"
        "#error \"these sounds were written with quendrel-cli --far, which the AVR player reads only with its own "
        "QUENDREL_READ_BYTE: define none\"\r\n"
        "#endif\r\n"
        "\r\n"
        "#ifndef QUENDREL_SOUND_FAR_TYPE\r\n"
        "#define QUENDREL_SOUND_FAR_TYPE\r\n"
        "struct quendrel_sound_far {\r\n"
        "    uint32_t data;\r\n"
        "    uint32_t length;\r\n"
        "    uint32_t sample_rate;\r\n"
        "    uint32_t frames;\r\n"
        "    uint32_t frames_per_block;\r\n"
        "    uint16_t channels;\r\n"
        "    uint16_t bits_per_sample;\r\n"
        "    uint16_t format;\r\n"
        "    uint16_t block_align;\r\n"
        "};\r\n"
        "#endif\r\n"
        "\r\n"
        "/* Each sound is assembler data in flash, as long as it is, read through its descriptor. */\r\n"
        "#if defined(__GNUC__)\r\n"
        "#pragma GCC diagnostic push\r\n"
        "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\r\n"
        "#endif\r\n"
        "\r\n" + kBeepConstants +
        "static const uint32_t beep_len QUENDREL_UNUSED = BEEP_LENGTH;\r\n"
        "extern const struct quendrel_sound_far beep_sound __attribute__((__progmem__));\r\n"
        "#define QUENDREL_FAR__OPEN \".ifndef beep_sound\\n.pushsection .text.quendrel_far.beep,\\\"aG\\\",@progbits,"
        "quendrel_far__beep,comdat\\n\"\r\n"
        "#define QUENDREL_FAR__CLOSE \".popsection\\n.endif\\n\"\r\n"
        "__asm__(QUENDREL_FAR__OPEN\r\n"
        "\".balign 4\\n\"\r\n"
        "\".global quendrel_far__beep\\n\"\r\n"
        "\".type quendrel_far__beep, @object\\n\"\r\n"
        "\"quendrel_far__beep:\\n\"\r\n"
        "\".byte 0x00, 0x7f, 0x80\\n\"\r\n"
        "\".size quendrel_far__beep, 3\\n\"\r\n"
        "\".balign 2\\n\"\r\n"
        "QUENDREL_FAR__CLOSE);\r\n"
        "__asm__(\r\n"
        "\".ifndef beep_sound\\n\"\r\n"
        "\".pushsection .progmem.data.quendrel_far.beep_sound,\\\"aG\\\",@progbits,quendrel_far__beep,comdat\\n\"\r\n"
        "\".global beep_sound\\n\"\r\n"
        "\".type beep_sound, @object\\n\"\r\n"
        "\"beep_sound:\\n\"\r\n"
        "\".long quendrel_far__beep, 3, 8000, 1, 1\\n\"\r\n"
        "\".short 1, 16, 1, 2\\n\"\r\n"
        "\".size beep_sound, 28\\n\"\r\n"
        "\".popsection\\n\"\r\n"
        "\".endif\\n\"\r\n"
        ");\r\n"
        "#undef QUENDREL_FAR__OPEN\r\n"
        "#undef QUENDREL_FAR__CLOSE\r\n"
        "\r\n"
        "/* r1: r1.wav, 16000 Hz, 1 channel, 8 bits, PCM, 21 frames, 0.001 s */\r\n"
        "#define R1_SAMPLE_RATE 16000u\r\n"
        "#define R1_CHANNELS 1u\r\n"
        "#define R1_BITS_PER_SAMPLE 8u\r\n"
        "#define R1_BLOCK_ALIGN 1u\r\n"
        "#define R1_FRAMES_PER_BLOCK 1u\r\n"
        "#define R1_FORMAT 1u\r\n"
        "#define R1_FRAMES 21u\r\n"
        "#define R1_LENGTH 21u\r\n"
        "static const uint32_t r1_len QUENDREL_UNUSED = R1_LENGTH;\r\n"
        "extern const struct quendrel_sound_far r1_sound __attribute__((__progmem__));\r\n"
        "#define QUENDREL_FAR__OPEN \".ifndef r1_sound\\n.pushsection .text.quendrel_far.r1,\\\"aG\\\",@progbits,"
        "quendrel_far__r1,comdat\\n\"\r\n"
        "#define QUENDREL_FAR__CLOSE \".popsection\\n.endif\\n\"\r\n"
        "__asm__(QUENDREL_FAR__OPEN\r\n"
        "\".balign 4\\n\"\r\n"
        "\".global quendrel_far__r1\\n\"\r\n"
        "\".type quendrel_far__r1, @object\\n\"\r\n"
        "\"quendrel_far__r1:\\n\"\r\n"
        "\".byte 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
        "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13\\n\"\r\n"
        "\".byte 0x14\\n\"\r\n"
        "\".size quendrel_far__r1, 21\\n\"\r\n"
        "\".balign 2\\n\"\r\n"
        "QUENDREL_FAR__CLOSE);\r\n"
        "__asm__(\r\n"
        "\".ifndef r1_sound\\n\"\r\n"
        "\".pushsection .progmem.data.quendrel_far.r1_sound,\\\"aG\\\",@progbits,quendrel_far__r1,comdat\\n\"\r\n"
        "\".global r1_sound\\n\"\r\n"
        "\".type r1_sound, @object\\n\"\r\n"
        "\"r1_sound:\\n\"\r\n"
        "\".long quendrel_far__r1, 21, 16000, 21, 1\\n\"\r\n"
        "\".short 1, 8, 1, 1\\n\"\r\n"
        "\".size r1_sound, 28\\n\"\r\n"
        "\".popsection\\n\"\r\n"
        "\".endif\\n\"\r\n"
        ");\r\n"
        "#undef QUENDREL_FAR__OPEN\r\n"
        "#undef QUENDREL_FAR__CLOSE\r\n"
        "\r\n"
        "extern const struct quendrel_sound_far all[2] __attribute__((__progmem__));\r\n"
        "__asm__(\r\n"
        "\".ifndef all\\n\"\r\n"
        "\".pushsection .progmem.data.quendrel_far.all,\\\"aG\\\",@progbits,all,comdat\\n\"\r\n"
        "\".global all\\n\"\r\n"
        "\".type all, @object\\n\"\r\n"
        "\"all:\\n\"\r\n"
        "\".long quendrel_far__beep, 3, 8000, 1, 1\\n\"\r\n"
        "\".short 1, 16, 1, 2\\n\"\r\n"
        "\".long quendrel_far__r1, 21, 16000, 21, 1\\n\"\r\n"
        "\".short 1, 8, 1, 1\\n\"\r\n"
        "\".size all, 56\\n\"\r\n"
        "\".popsection\\n\"\r\n"
        "\".endif\\n\"\r\n"
        ");\r\n"
        "static const uint32_t all_count QUENDREL_UNUSED = 2u;\r\n"
        "\r\n"
        "#if defined(__GNUC__)\r\n"
        "#pragma GCC diagnostic pop\r\n"
        "#endif\r\n"
        "\r\n"
        "#endif /* QUENDREL_BEEP_R1_ALL_H */\r\n";
    // Bytes 0x00 to 0x14, one more than the twenty that fit on a .byte line, so the last has to
    // start a second line. Appending one char at a time keeps the leading NUL.
    std::string counting;
    for (char c = 0; c < 21; ++c) counting += c;
    EXPECT_EQ(Header(format, {MakeSound("beep", "beep.wav", kPcm16Mono, 3), MakeSound("r1", "r1.wav", u8, 21)},
                     {std::string("\x00\x7f\x80", 3), counting}),
              expected);
}

// A far sound starts on an even address, where code may follow the sound
// before it, and on the --align asked for when that is more.
TEST(FirmwareHeader, FarSoundsStartOnAnEvenAddress) {
    // The result is the larger of 2 and the value asked for: 0, meaning no request, and 1 are both
    // raised to 2, while 8 stands.
    const struct {
        std::uint32_t align;
        const char* balign;
    } cases[] = {{0, "2"}, {1, "2"}, {2, "2"}, {8, "8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        HeaderFormat format = Firmware();
        format.far = true;
        format.align = c.align;
        const std::string header = Header(format, {MakeSound("beep", "beep.wav", kPcm16Mono, 2)}, {"\x01\x02"});
        // The searched text runs from the opening macro to the .global line, so the .balign must
        // come inside the sound's own section and ahead of its label. The .balign 2 that follows
        // the data cannot satisfy it.
        EXPECT_NE(header.find(std::string("__asm__(QUENDREL_FAR__OPEN\r\n\".balign ") + c.balign +
                              "\\n\"\r\n\".global quendrel_far__beep\\n\"\r\n"),
                  std::string::npos);
    }
}

// No array may be empty in C: an empty sound is one zero byte, its length 0.
TEST(FirmwareHeader, EmptySoundAndWholeFile) {
    // Both forms must give the same text. In particular the literal form must not write an empty
    // string with an array size of QUIET_LENGTH + 1.
    for (const bool literal : {false, true}) {
        SCOPED_TRACE(literal ? "literal" : "entries");
        HeaderFormat format = Firmware();
        format.literal = literal;
        const std::string text = Header(format, {MakeSound("quiet", "quiet.wav", kPcm16Mono, 0)}, {""});
        // The array size is a plain 1, since QUIET_LENGTH is 0 and would declare an empty array.
        // The constants still say 0, so a reader that goes by them plays nothing.
        EXPECT_NE(text.find("#define QUIET_FRAMES 0u\r\n#define QUIET_LENGTH 0u\r\n"
                            "static const uint8_t quiet[1] QUENDREL_UNUSED = {\r\n    0\r\n};\r\n"),
                  std::string::npos)
            << text;
    }
    HeaderFormat format = Firmware();
    format.wholeFile = true;
    Sound sound = MakeSound("all", "all.wav", kPcm16Mono, 4);
    // Only length grows; dataLength stays 4. Frames must come from the samples, 4 / 2 = 2, where
    // counting the whole array would give 24.
    sound.length = 48;
    const std::string text = Header(format, {sound}, {std::string(48, 'x')});
    EXPECT_NE(text.find("/* all: all.wav, 8000 Hz, 1 channel, 16 bits, PCM, 2 frames, 0.000 s; the array holds the "
                        "whole file */\r\n"),
              std::string::npos);
    // The two sizes part here: ALL_LENGTH is the array's 48 bytes, while ALL_FRAMES describes the
    // 4 bytes of samples within it.
    EXPECT_NE(text.find("#define ALL_FRAMES 2u\r\n#define ALL_LENGTH 48u\r\n"), std::string::npos);
}

// A whole file's array is no sound a player could start from: no
// descriptor, and the type only for a table, whose entries still describe
// the samples.
TEST(FirmwareHeader, WholeFilesHaveNoDescriptor) {
    // The attribute is set in both rounds, so the table is seen to carry PROGMEM even though no
    // single descriptor is written.
    for (const std::string table : {"", "files"}) {
        SCOPED_TRACE(table.empty() ? "no table" : "a table");
        HeaderFormat format = Firmware();
        format.wholeFile = true;
        format.table = table;
        format.attribute = "PROGMEM";
        Sound sound = MakeSound("all", "all.wav", kPcm16Mono, 4);
        sound.length = 6;
        const std::string text = Header(format, {sound}, {"RIFFxx"});
        // The empty line straight after all_len shows that nothing was written where a descriptor
        // would otherwise stand.
        EXPECT_NE(text.find("static const uint32_t all_len QUENDREL_UNUSED = ALL_LENGTH;\r\n\r\n"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("all_sound"), std::string::npos) << text;
        // The type must be present exactly when there is a table: without one nothing in the
        // header would use it, and with one the entries need it.
        EXPECT_EQ(text.find(kSoundType) != std::string::npos, !table.empty()) << text;
        if (!table.empty()) {
            // The entry pairs the array of 6 bytes with the constants of its 4 bytes of samples,
            // so its length and frame count do not describe the same bytes.
            EXPECT_NE(text.find("static const struct quendrel_sound_v2 files[] QUENDREL_UNUSED PROGMEM = {\r\n"
                                "    {all, ALL_LENGTH, ALL_SAMPLE_RATE, ALL_FRAMES, ALL_FRAMES_PER_BLOCK, ALL_CHANNELS, "
                                "ALL_BITS_PER_SAMPLE, ALL_FORMAT, ALL_BLOCK_ALIGN},\r\n};\r\n"),
                      std::string::npos)
                << text;
        }
    }
}

// A block codec's constants say what a decoder needs: its blocks and the
// true frames, which the padded last block hides; QOA's format tag is ours.
TEST(FirmwareHeader, BlockCodecs) {
    // A mono IMA ADPCM block of 256 bytes has a 4 byte head that holds the first sample, then 252
    // bytes with two samples each: 1 + 504 = 505 frames. The byte rate is 16000 * 256 / 505, cut
    // to 8110.
    Sound ima = MakeSound("ima", "ima.wav", WaveFormat{0x11, 1, 16000, 8110, 256, 4, 0x11, 505}, 512);
    ima.framesPerBlock = 505;
    // Two blocks of 256 bytes have room for 1010 frames, but only 600 are real. The header must
    // take this number and not one worked out from the blocks; 600 / 16000 = 0.0375 s is shown as
    // 0.038 s.
    ima.frames = 600;
    const std::string imaText = Header(Firmware(), {ima}, {std::string(512, 'x')});
    EXPECT_NE(imaText.find("/* ima: ima.wav, 16000 Hz, 1 channel, 4 bits, IMA ADPCM, 600 frames, 0.038 s; blocks "
                           "of 256 bytes, 505 frames each */\r\n"
                           "#define IMA_SAMPLE_RATE 16000u\r\n#define IMA_CHANNELS 1u\r\n"
                           "#define IMA_BITS_PER_SAMPLE 4u\r\n#define IMA_BLOCK_ALIGN 256u\r\n"
                           "#define IMA_FRAMES_PER_BLOCK 505u\r\n#define IMA_FORMAT 17u\r\n"
                           "#define IMA_FRAMES 600u\r\n#define IMA_LENGTH 512u\r\n"),
              std::string::npos)
        << imaText;
    // The macro for the QOA tag belongs only in headers that hold a QOA sound.
    EXPECT_EQ(imaText.find("QUENDREL_FORMAT_QOA"), std::string::npos);

    // The 60 bytes are far less than one block of 4136, so the count of 20 frames has to come from
    // the sound itself and not from whole blocks.
    Sound qoa = MakeSound("qoa", "qoa.wav", WaveFormat{kFormatQoa, 2, 16000, 0, 4136, 3, kFormatQoa}, 60);
    qoa.framesPerBlock = 5120;
    qoa.frames = 20;
    const std::string qoaText = Header(Firmware(), {qoa}, {std::string(60, 'x')});
    EXPECT_NE(qoaText.find("#ifndef QUENDREL_FORMAT_QOA\r\n#define QUENDREL_FORMAT_QOA 0x514Fu\r\n#endif\r\n"),
              std::string::npos)
        << qoaText;
    EXPECT_NE(qoaText.find(", QOA, 20 frames, 0.001 s; blocks of 4136 bytes, 5120 frames each */"), std::string::npos);
    // The same tag as 0x514F, written in decimal like the other constants of a sound: 0x51 * 256 +
    // 0x4F = 20815.
    EXPECT_NE(qoaText.find("#define QOA_FORMAT 20815u\r\n"), std::string::npos);

    // A header that mixes QOA with other sounds names the tag too, once, whichever comes first.
    const Sound pcm = MakeSound("pcm", "pcm.wav", kPcm16Mono, 4);
    // Both orders are tried, so a header that looked only at its first or its last sound for the
    // tag would fail one of them. The arrays are swapped along with the sounds because they are
    // matched by position.
    for (const std::vector<Sound>& sounds : {std::vector<Sound>{pcm, qoa}, std::vector<Sound>{qoa, pcm}}) {
        const bool qoaFirst = sounds[0].name == "qoa";
        SCOPED_TRACE(qoaFirst ? "QOA first" : "PCM first");
        const std::string text = Header(Firmware(), sounds, qoaFirst ? std::vector<std::string>{std::string(60, 'x'), "abcd"}
                                                                     : std::vector<std::string>{"abcd", std::string(60, 'x')});
        const std::size_t tag = text.find("#ifndef QUENDREL_FORMAT_QOA\r\n#define QUENDREL_FORMAT_QOA 0x514Fu\r\n#endif\r\n");
        ASSERT_NE(tag, std::string::npos) << text;
        // The #ifndef line takes 29 characters with its line end, so the first #define starts at
        // tag + 29. Searching from tag + 30 passes over it and would find only a second one.
        EXPECT_EQ(text.find("#define QUENDREL_FORMAT_QOA", tag + 30), std::string::npos) << text;
        // Before the first sound's constants, which a program may read in its own #if.
        EXPECT_LT(tag, text.find("#define PCM_SAMPLE_RATE"));
        // Checked for both sounds, since either may be the first one, depending on the round.
        EXPECT_LT(tag, text.find("#define QOA_SAMPLE_RATE"));
        EXPECT_NE(text.find("#define QOA_FORMAT 20815u\r\n"), std::string::npos);
        EXPECT_NE(text.find("#define PCM_FORMAT 1u\r\n"), std::string::npos);
    }
}

// The duration is frames over rate, rounded to the nearest millisecond: 2 / 3 gives 0.667 and not
// 0.666. A rate of 0 cannot be divided by and is reported as an unknown duration. A single frame
// is written without the plural s.
TEST(FirmwareHeader, DurationInTheComment) {
    const struct {
        std::uint64_t frames;
        std::uint32_t rate;
        const char* comment;
    } cases[] = {
        {16000, 16000, "16000 frames, 1.000 s"},
        {22050, 44100, "22050 frames, 0.500 s"},
        {1, 3, "1 frame, 0.333 s"},
        {2, 3, "2 frames, 0.667 s"},
        {5, 0, "5 frames, unknown duration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        // One channel of 8 bits has a block align of 1, so the number of bytes handed to MakeSound
        // is also the number of frames.
        const WaveFormat format{1, 1, c.rate, c.rate, 1, 8, 1};
        Sound sound = MakeSound("s", "s.wav", format, static_cast<std::size_t>(c.frames));
        // Only length is cleared. The frame count must still come from dataLength, and no sound
        // bytes are needed, as only the head of the array is asked for.
        sound.length = 0;
        EXPECT_NE(MakeHeaderText(Firmware())->ArrayHead(sound).find(c.comment), std::string::npos);
    }
}

// A file name can hold anything: in the comment it must not end the comment,
// start another, splice the next line or form the trigraph for a backslash.
TEST(CommentText, NoFileNameCanEscapeTheComment) {
    // Escapes are a backslash, x and two hex digits for the byte. Star, slash, question mark,
    // backslash, CR, LF and the bytes of a UTF-8 letter are replaced, while spaces, semicolons and
    // dots stay. The backslash has to be among them, as one at the end of a line would join the
    // next line to it. The trigraph name is split into two literals so that the compiler does not
    // read a trigraph in the test itself.
    const struct {
        std::string name;
        const char* safe;
    } cases[] = {
        {"beep.wav", "beep.wav"},
        {"a*/int x;/*.wav", "a\\x2a\\x2fint x;\\x2f\\x2a.wav"},
        {"ends with\\", "ends with\\x5c"},
        {"trigraph?" "?/", "trigraph\\x3f\\x3f\\x2f"},
        {"two\r\nlines", "two\\x0d\\x0alines"},
        {"Gru\xc3\x9f.wav", "Gru\\xc3\\x9f.wav"},  // UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.safe);
        EXPECT_EQ(CommentText(c.name), c.safe);
    }
}

}  // namespace
}  // namespace quendrel
