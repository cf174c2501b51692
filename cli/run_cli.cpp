/*
 * Parses the arguments, runs the chosen action and turns its outcome into an exit status. Help,
 * version and usage errors return from inside the switch; only a conversion leaves it, to be
 * handed to one of two converters by the header's style.
 */
#include "cli/run_cli.h"

#include "cli/command_line.h"
#include "cli/convert_files.h"
#include "cli/firmware_files.h"
#include "help_text.h"
#include "quendrel_version.h"

namespace quendrel::cli {

int RunCli(const std::vector<std::filesystem::path::string_type>& arguments, ProgressDisplay& progress,
           std::FILE* out, std::FILE* err) {
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(kUsage, out);
            std::fputs(kHelp, out);
            return 0;
        case CommandLine::Action::Version:
            std::fputs("Quendrel " QUENDREL_VERSION "\n", out);
            return 0;
        case CommandLine::Action::UsageError:
            std::fprintf(err, "quendrel-cli: %s; %s", line.error.c_str(), kUsage);
            return 2;
        case CommandLine::Action::Convert: break;
    }
    bool written = false;
    if (line.format.style == HeaderFormat::Style::Firmware) {
        // Gets no stream for messages, only the one for problems, since this conversion says
        // nothing on success.
        written = ConvertToFirmware(line, progress, err);
    } else {
        // Whenever the header goes to standard output, the messages go aside.
        written = ConvertFiles(line, progress, line.ToStandardOutput() ? err : out, err);
    }
    return written ? 0 : 1;
}

}  // namespace quendrel::cli
