// quendrel-cli: the converter without the dialog, for firmware builds and CI.

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert_files.h"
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
    "Converts the sample bytes of each WAV FILE into FILE.h, a C header that\n"
    "declares them as one constant byte array (audio_data).\n"
    "\n"
    "Each FILE is exported only when it opens as a wave file.\n"
    "\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "  --allow-short   count a FILE whose data chunk ends before its size field says\n"
    "                  (as in WAVs written to a pipe) as saved; the message stays\n"
    "  --              end of options; every later argument is a FILE\n"
    "\n"
    "Exit status: 0 when every FILE was saved whole, 1 otherwise, 2 for a usage error.\n";

}  // namespace

int QUENDREL_MAIN(int argc, QUENDREL_CHAR** argv) {
    using quendrel::cli::CommandLine;
#ifdef _WIN32
    // The message texts end with "\n" and nothing may be added to them.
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
    const quendrel::cli::ConvertOptions options{line.allowShort};
    return quendrel::cli::ConvertFiles(line.files, options, progress, stdout, stderr) ? 0 : 1;
}
