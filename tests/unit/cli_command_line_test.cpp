/*
 * Checks how the command line of the converter is turned into an action, a list of files and the
 * format and conversion settings, or into a usage error with its text. Parse feeds plain strings
 * to ParseCommandLine, and each test inspects the CommandLine that comes back. Accepted lines are
 * checked field by field, refused ones by their exact message. The tests create no files: the
 * names in the arguments are only text to be parsed.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace quendrel::cli {
namespace {

using Action = CommandLine::Action;

// Goes through std::filesystem::path because the parser takes the platform's own string type,
// which is wide on Windows and narrow elsewhere. The tests can then write their arguments as
// ordinary strings.
CommandLine Parse(const std::vector<std::string>& arguments) {
    std::vector<std::filesystem::path::string_type> native;
    for (const std::string& argument : arguments) native.push_back(std::filesystem::path(argument).native());
    return ParseCommandLine(native);
}

TEST(ParseCommandLine, OptionsFilesAndUsageErrors) {
    // --help and --version win wherever they stand, even beside a file. After "--" everything is a
    // file, so "--help" and "-" are taken as names there. A lone "-" and an empty argument count
    // as files too, while "--" with nothing behind it leaves no file and is an error.
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> files;
    } cases[] = {
        {{"a.wav", "b.wav"}, Action::Convert, {"a.wav", "b.wav"}},
        {{"--help", "a.wav"}, Action::Help, {}},
        {{"a.wav", "--version"}, Action::Version, {}},
        {{"--", "--help", "-"}, Action::Convert, {"--help", "-"}},
        {{"-"}, Action::Convert, {"-"}},
        {{""}, Action::Convert, {""}},
        {{"--allow-short", "a.wav"}, Action::Convert, {"a.wav"}},
        {{}, Action::UsageError, {}},
        {{"--"}, Action::UsageError, {}},
        {{"-x", "a.wav"}, Action::UsageError, {}},
        {{"a.wav", "--verbose"}, Action::UsageError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // Files are compared only for Convert and the error text only for UsageError, so the empty
        // lists in the Help and Version rows claim nothing about `files`.
        if (c.action == Action::Convert) {
            EXPECT_EQ(line.files, std::vector<std::filesystem::path>(c.files.begin(), c.files.end()));
        }
        if (c.action == Action::UsageError) {
            EXPECT_FALSE(line.error.empty());
        }
    }
}

TEST(ParseCommandLine, FirmwareOptionsTakeTheirValues) {
    // Mixes both spellings of a value, "--attribute=DRAM_ATTR" and "--align 4". The output file is
    // needed here: two files and a table have to go into one header.
    const CommandLine line =
        Parse({"--firmware", "-o", "sounds.h", "--attribute=DRAM_ATTR", "--align", "4", "--literal", "--whole-file",
               "--table", "all", "--allow-short", "a.wav", "b.wav"});
    // An ASSERT, so that a refused line stops the test with the parser's own message instead of a
    // string of failed fields.
    ASSERT_EQ(line.action, Action::Convert) << line.error;
    EXPECT_EQ(line.format.style, HeaderFormat::Style::Firmware);
    EXPECT_EQ(line.output, std::filesystem::path("sounds.h"));
    EXPECT_EQ(line.format.attribute, "DRAM_ATTR");
    EXPECT_EQ(line.format.align, 4u);
    EXPECT_TRUE(line.format.literal);
    EXPECT_TRUE(line.format.wholeFile);
    EXPECT_EQ(line.format.table, "all");
    EXPECT_TRUE(line.allowShort);

    // Both ends of --align's range are alignments a linker takes.
    for (const char* align : {"1", "4096"}) {
        SCOPED_TRACE(align);
        const CommandLine aligned = Parse({"--firmware", "--align", align, "a.wav"});
        ASSERT_EQ(aligned.action, Action::Convert) << aligned.error;
        EXPECT_EQ(aligned.format.align, std::stoul(align));
    }

    // A sound board starts with one sound: a table of one, named as --name names it.
    const CommandLine one = Parse({"--firmware", "-o", "sounds.h", "--table", "all", "-n", "chime", "a.wav"});
    ASSERT_EQ(one.action, Action::Convert) << one.error;
    EXPECT_EQ(one.format.table, "all");
    EXPECT_EQ(one.name, "chime");

    // "-" as the value of --output means standard output, while a bare "-" is a file. Without
    // --firmware the style stays Classic.
    const CommandLine named = Parse({"-n", "chime", "--output=-", "a.wav"});
    ASSERT_EQ(named.action, Action::Convert) << named.error;
    EXPECT_EQ(named.name, "chime");
    EXPECT_TRUE(named.ToStandardOutput());
    EXPECT_EQ(named.format.style, HeaderFormat::Style::Classic);
}

// Every combination that cannot be carried out is refused before any file is
// touched, with a line that names what is wrong.
TEST(ParseCommandLine, UsageErrorsNameTheirCause) {
    // Name clashes take in every name a sound or table claims, not just its own. Sound a also
    // claims a_len and a_sound, so a_len.wav or a_sound.wav beside a.wav is refused, in either
    // order; table s likewise claims s_count. The comparison is made on finished names: new.wav
    // becomes new_sound because "new" is taken, and so meets "New Sound.wav". For --align, 3 is no
    // power of two, 8192 is one but lies past 4096, and 0x10 is refused because it is not written
    // in decimal.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--name", "2beep", "a.wav"}, "--name: '2beep' is not a C identifier"},
        {{"--name", "int", "a.wav"}, "--name: 'int' is taken by C, C++ or <stdint.h>, or reserved to the compiler"},
        {{"--name", "uint8_t", "a.wav"},
         "--name: 'uint8_t' is taken by C, C++ or <stdint.h>, or reserved to the compiler"},
        {{"--firmware", "--table", "_Sounds", "-o", "s.h", "a.wav", "b.wav"},
         "--table: '_Sounds' is taken by C, C++ or <stdint.h>, or reserved to the compiler"},
        {{"--name", "x", "a.wav", "b.wav"}, "--name names the array of one FILE, and 2 are given"},
        {{"--firmware", "-o", "s.h", "a/beep.wav", "b/beep.wav"}, "FILE a/beep.wav and FILE b/beep.wav both give the name beep"},
        {{"--firmware", "-o", "s.h", "a.wav", "a_len.wav"}, "FILE a.wav and FILE a_len.wav both give the name a_len"},
        {{"--firmware", "-o", "s.h", "a.wav", "a_sound.wav"}, "FILE a.wav and FILE a_sound.wav both give the name a_sound"},
        {{"--firmware", "--whole-file", "-o", "s.h", "a_sound.wav", "a.wav"},
         "FILE a_sound.wav and FILE a.wav both give the name a_sound"},
        {{"--firmware", "-o", "s.h", "new.wav", "New Sound.wav"},
         "FILE new.wav and FILE New Sound.wav both give the name new_sound"},
        {{"--firmware", "--align", "3", "a.wav"}, "--align: '3' is not a power of two from 1 to 4096"},
        {{"--firmware", "--align", "8192", "a.wav"}, "--align: '8192' is not a power of two from 1 to 4096"},
        {{"--firmware", "--align", "0x10", "a.wav"}, "--align: '0x10' is not a power of two from 1 to 4096"},
        {{"--literal", "a.wav"}, "--literal needs --firmware"},
        {{"--attribute", "PROGMEM", "a.wav"}, "--attribute needs --firmware"},
        {{"--firmware", "--table", "t", "a.wav", "b.wav"}, "--table needs --output: the table and its sounds go into one header"},
        {{"--firmware", "--table", "t", "a.wav"}, "--table needs --output: the table and its sounds go into one header"},
        {{"--firmware", "--table", "a", "-o", "s.h", "a.wav", "b.wav"}, "FILE a.wav and --table both give the name a"},
        {{"--firmware", "--table", "s", "-o", "s.h", "s_count.wav", "b.wav"},
         "FILE s_count.wav and --table both give the name s_count"},
        {{"--firmware", "--table", "a_sound", "-o", "s.h", "a.wav", "b.wav"},
         "FILE a.wav and --table both give the name a_sound"},
        {{"--table", "t", "a.wav"}, "--table needs --firmware"},
        {{"--firmware", "--table", "1t", "-o", "s.h", "a.wav", "b.wav"}, "--table: '1t' is not a C identifier"},
        {{"--firmware", "--attribute", "A\nB", "a.wav"}, "--attribute: the TEXT must be one line"},
        {{"-o", "s.h", "a.wav", "b.wav"}, "--output with several FILEs needs --firmware: a classic header holds one array"},
        {{"a.wav", "--output"}, "--output needs a value"},
        {{"--firmware=yes", "a.wav"}, "--firmware takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.action, Action::UsageError);
        // The whole message is compared, so a change of wording in the parser has to be made in
        // these tables as well.
        EXPECT_EQ(line.error, c.error);
    }
}

// Converting needs libsndfile and libsoxr; a build without them refuses the
// options with a line saying so.
TEST(ParseCommandLine, ConversionOptions) {
#ifdef QUENDREL_HAVE_CONVERSION
    // The rate, channel count, sample format and dither switch each land in `conversion`, apart
    // from the `format` settings. The input is a .flac here, so the parser does not insist on a
    // .wav name.
    const CommandLine line =
        Parse({"--firmware", "--rate", "16000", "--channels", "1", "--sample", "ulaw", "--no-dither", "a.flac"});
    ASSERT_EQ(line.action, Action::Convert) << line.error;
    EXPECT_EQ(line.conversion.rate, 16000u);
    EXPECT_EQ(line.conversion.channels, 1);
    EXPECT_EQ(line.conversion.sample, SampleFormat::ULaw);
    EXPECT_FALSE(line.conversion.dither);
    // With none of the conversion options given, Requested() is false: --firmware alone asks for
    // no conversion.
    EXPECT_FALSE(Parse({"--firmware", "a.wav"}).conversion.Requested());
    // 8192 is the largest block the option takes; the refused 8196 below is the next multiple of
    // 4.
    const CommandLine ima = Parse({"--firmware", "--sample", "ima-adpcm", "--block-align", "8192", "a.wav"});
    ASSERT_EQ(ima.action, Action::Convert) << ima.error;
    EXPECT_EQ(ima.conversion.sample, SampleFormat::ImaAdpcm);
    EXPECT_EQ(ima.conversion.blockAlign, 8192);
    EXPECT_EQ(Parse({"--firmware", "--sample", "qoa", "a.wav"}).conversion.sample, SampleFormat::Qoa);
    // 16 bytes is the smallest block for two channels. IMA ADPCM starts a block with a 4-byte
    // header for each channel and then interleaves 4 bytes of samples for each, which makes 8 + 8.
    EXPECT_EQ(Parse({"--firmware", "--sample", "ima-adpcm", "--channels", "2", "--block-align", "16", "a.wav"}).action,
              Action::Convert);
    // The rate is tried one step outside both ends, 999 and 384001. Block sizes pass two checks:
    // first a multiple of 4 from 8 to 8192, then the fit with the channels. 12 and 8 pass the
    // first and fail the second with two channels, which need a multiple of 8 from 16, and so they
    // get a different message. "000000256" is refused although its value would be 256. The
    // remaining rows pair options that contradict each other, such as --whole-file, which keeps
    // the file as it is, with --sample, which changes it.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--firmware", "--rate", "999", "a.wav"}, "--rate: '999' is not a rate from 1000 to 384000 Hz"},
        {{"--firmware", "--rate", "384001", "a.wav"}, "--rate: '384001' is not a rate from 1000 to 384000 Hz"},
        {{"--firmware", "--rate", "16k", "a.wav"}, "--rate: '16k' is not a rate from 1000 to 384000 Hz"},
        {{"--firmware", "--channels", "3", "a.wav"}, "--channels: '3' is not 1 or 2"},
        {{"--firmware", "--sample", "s8", "a.wav"},
         "--sample: 's8' is not one of u8, s16, s24, s32, f32, ulaw, alaw, ima-adpcm, qoa"},
        {{"--firmware", "--sample", "ima-adpcm", "--block-align", "254", "a.wav"},
         "--block-align: '254' is not a multiple of 4 from 8 to 8192"},
        {{"--firmware", "--sample", "ima-adpcm", "--block-align", "0", "a.wav"},
         "--block-align: '0' is not a multiple of 4 from 8 to 8192"},
        {{"--firmware", "--sample", "ima-adpcm", "--block-align", "8196", "a.wav"},
         "--block-align: '8196' is not a multiple of 4 from 8 to 8192"},
        {{"--firmware", "--sample", "ima-adpcm", "--block-align", "000000256", "a.wav"},
         "--block-align: '000000256' is not a multiple of 4 from 8 to 8192"},
        {{"--firmware", "--block-align", "256", "a.wav"}, "--block-align needs --sample ima-adpcm"},
        {{"--firmware", "--sample", "qoa", "--block-align", "256", "a.wav"}, "--block-align needs --sample ima-adpcm"},
        {{"--firmware", "--sample", "ima-adpcm", "--channels", "2", "--block-align", "12", "a.wav"},
         "--block-align: a block of 12 bytes does not fit 2 channels: IMA ADPCM needs a multiple of 8 bytes, from 16 "
         "to 8192"},
        {{"--firmware", "--sample", "ima-adpcm", "--channels", "2", "--block-align", "8", "a.wav"},
         "--block-align: a block of 8 bytes does not fit 2 channels: IMA ADPCM needs a multiple of 8 bytes, from 16 "
         "to 8192"},
        {{"--firmware", "--whole-file", "--sample", "qoa", "a.wav"},
         "--whole-file embeds a file as it is, and with --sample ima-adpcm or qoa the array is the encoded stream"},
        {{"--rate", "8000", "a.wav"}, "--rate needs --firmware"},
        {{"--firmware", "--whole-file", "--sample", "u8", "a.wav"},
         "--whole-file embeds a file as it is, which --rate, --channels, --sample and --no-dither change"},
        {{"--far", "a.wav"}, "--far needs --firmware"},
        {{"--firmware", "--far", "--attribute", "PROGMEM", "a.wav"},
         "--far puts the sounds in flash itself, and takes no --attribute"},
        {{"--firmware", "--literal", "--far", "a.wav"},
         "--far writes the sounds as assembler data, not as string literals"},
        {{"--firmware", "--far", "--whole-file", "a.wav"},
         "--far writes sounds a player starts, and --whole-file embeds a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine refused = Parse(c.arguments);
        EXPECT_EQ(refused.action, Action::UsageError);
        EXPECT_EQ(refused.error, c.error);
    }
#else
    // The same rate is accepted in a build with conversion, so the refusal here comes from the
    // build and not from the value.
    const CommandLine line = Parse({"--firmware", "--rate", "16000", "a.wav"});
    EXPECT_EQ(line.action, Action::UsageError);
    EXPECT_EQ(line.error, "--rate: this quendrel-cli was built without libsndfile and libsoxr, which converting needs");
#endif
}

}  // namespace
}  // namespace quendrel::cli
