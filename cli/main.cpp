// quendrel-cli: the converter without the dialog, for firmware builds and CI.

#include <cstdio>
#include <vector>

#include "cli/run_cli.h"
#include "cli/terminal_progress.h"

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
#ifdef _WIN32
    // Message texts end with "\n" and headers with CR LF: nothing may be added.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::filesystem::path::string_type> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A bar on a terminal; nothing in pipes and logs.
    quendrel::cli::TerminalProgress terminal(stderr);
    quendrel::cli::SilentProgress silent;
    quendrel::ProgressDisplay& progress =
        isatty(fileno(stderr)) ? static_cast<quendrel::ProgressDisplay&>(terminal) : silent;
    return quendrel::cli::RunCli(arguments, progress, stdout, stderr);
}
