// quendrel-cli: the converter without the dialog, for firmware builds and CI.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/firmware_files.h"
#include "cli/terminal_progress.h"
#include "help_text.h"
#include "quendrel_version.h"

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
            std::fputs(quendrel::cli::kHelp, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs("Quendrel " QUENDREL_VERSION "\n", stdout);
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
