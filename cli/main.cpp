// quendrel-cli: the converter without the dialog, for firmware builds and CI.

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert_files.h"
#include "firmware_files.h"
#include "terminal_progress.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define QUENDREL_MAIN wmain
#define QUENDREL_CHAR wchar_t
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#define QUENDREL_MAIN main
#define QUENDREL_CHAR char
#endif

namespace {

constexpr const char* kHelp =
    "Converts the sample bytes of each WAV FILE into a C header.\n"
    "\n"
    "By default each FILE gets FILE.h beside it, the header the Quendrel dialog\n"
    "writes: a banner, #include <stdio.h> and one array, audio_data. A FILE is\n"
    "exported only when it opens as a wave file, and the dialog's messages go to\n"
    "standard output.\n"
    "\n"
    "  -o, --output PATH     write to PATH instead of FILE.h; \"-\" writes to standard\n"
    "                        output (then every message goes to standard error).\n"
    "                        With several FILEs, PATH is one header that holds them\n"
    "                        all, written only when every FILE converted.\n"
    "  -n, --name IDENT      the array's name (one FILE only)\n"
    "      --allow-short     count a FILE whose data chunk ends before its size field\n"
    "                        says (as in WAVs written to a pipe) as written\n"
    "      --firmware        write a firmware header instead: an include guard,\n"
    "                        <stdint.h>, the constants NAME_SAMPLE_RATE, _CHANNELS,\n"
    "                        _BITS_PER_SAMPLE, _BLOCK_ALIGN, _FORMAT, _FRAMES and\n"
    "                        _LENGTH from the file's fmt chunk, the array\n"
    "                        static const uint8_t name[NAME_LENGTH] and name_len.\n"
    "                        The name comes from the file's name unless --name\n"
    "                        gives it. Quiet on success; each problem is one line\n"
    "                        on standard error.\n"
    "  With --firmware only:\n"
    "      --attribute TEXT  put TEXT into every array declaration (PROGMEM,\n"
    "                        DRAM_ATTR, '__attribute__((section(\".ext_flash\")))')\n"
    "      --align N         align every array to N bytes (a power of two, 1 to 4096)\n"
    "      --literal         write the bytes as string literals, which compile many\n"
    "                        times faster than 0x.. entries\n"
    "      --whole-file      embed the whole file (RIFF header and all chunks), not\n"
    "                        just the samples; the constants still describe them\n"
    "      --table IDENT     with several FILEs and --output: also an array IDENT of\n"
    "                        struct quendrel_sound records, one per sound, and\n"
    "                        IDENT_count\n"
    "\n"
    "      --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "      --                end of options; every later argument is a FILE\n"
    "\n"
    "Exit status: 0 when every FILE was written whole, 1 otherwise, 2 for a usage\n"
    "error (then nothing is written).\n";

}  // namespace

int QUENDREL_MAIN(int argc, QUENDREL_CHAR** argv) {
    using quendrel::cli::CommandLine;
#ifdef _WIN32
    // Message texts end with "\n" and headers with CR LF: nothing may be added.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::filesystem::path::string_type> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = quendrel::cli::ParseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(quendrel::cli::kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs("Quendrel 1.0.0.1\n", stdout);
            return 0;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "quendrel-cli: %s; %s", line.error.c_str(), quendrel::cli::kUsage);
            return 2;
        case CommandLine::Action::Convert: break;
    }
    quendrel::cli::TerminalProgress terminal(stderr);
    quendrel::cli::SilentProgress silent;
    quendrel::ProgressDisplay& progress =
        isatty(fileno(stderr)) ? static_cast<quendrel::ProgressDisplay&>(terminal) : silent;
    bool written = false;
    if (line.format.style == quendrel::HeaderFormat::Style::Firmware) {
        written = quendrel::cli::ConvertToFirmware(line, progress, stderr);
    } else {
        // Whenever the header goes to standard output, the messages go aside.
        written = quendrel::cli::ConvertFiles(line, progress, line.ToStandardOutput() ? stderr : stdout, stderr);
    }
    return written ? 0 : 1;
}
