#include "command_line.h"

#include <algorithm>
#include <functional>

#include "c_identifier.h"
#include "printing.h"
#include "sound_names.h"

namespace quendrel::cli {
namespace {

using Text = std::filesystem::path::string_type;

struct Option {
    const char* name;       // "--output"
    const char* shortName;  // "-o", or nullptr
    bool takesValue;
    bool firmwareOnly;
    // Takes the value into the command line; returns what is wrong with it.
    std::function<std::string(CommandLine&, const Text&)> apply;
};

// The options that decode and convert the input, where the build can.
std::string Conversion(const char* option, CommandLine& line, const std::string& value) {
#ifdef QUENDREL_HAVE_CONVERSION
    const auto AllDigits = [](const std::string& text) {
        return !text.empty() && text.size() <= 9 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    ConversionRequest& request = line.conversion;
    const std::string name = option;
    if (name == "--rate") {
        const unsigned long rate = AllDigits(value) ? std::stoul(value) : 0;
        if (rate < kLowestRate || rate > kHighestRate) return "--rate: '" + value + "' is not a rate from 1000 to 384000 Hz";
        request.rate = static_cast<std::uint32_t>(rate);
    } else if (name == "--channels") {
        if (value != "1" && value != "2") return "--channels: '" + value + "' is not 1 or 2";
        request.channels = static_cast<std::uint16_t>(value[0] - '0');
    } else if (name == "--sample") {
        request.sample = SampleFormatNamed(value);
        if (!request.sample) return "--sample: '" + value + "' is not one of u8, s16, s24, s32, f32, ulaw, alaw";
    } else {
        request.dither = false;
        request.noDitherGiven = true;
    }
    return {};
#else
    (void)line;
    (void)value;
#ifdef _WIN32
    return std::string(option) + ": converting is in the Linux build of quendrel-cli";
#else
    return std::string(option) + ": this quendrel-cli was built without libsndfile and libsoxr, which converting needs";
#endif
#endif
}

std::string Identifier(const char* option, const std::string& text) {
    if (!IsCIdentifier(text)) return std::string(option) + ": '" + text + "' is not a C identifier";
    if (IsReservedName(text)) {
        return std::string(option) + ": '" + text + "' is taken by C, C++ or <stdint.h>, or reserved to the compiler";
    }
    return {};
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"--help", nullptr, false, false, [](CommandLine& line, const Text&) {
             line.action = CommandLine::Action::Help;
             return std::string();
         }},
        {"--version", nullptr, false, false, [](CommandLine& line, const Text&) {
             line.action = CommandLine::Action::Version;
             return std::string();
         }},
        {"--allow-short", nullptr, false, false, [](CommandLine& line, const Text&) {
             line.allowShort = true;
             return std::string();
         }},
        {"--output", "-o", true, false, [](CommandLine& line, const Text& value) {
             if (value.empty()) return std::string("--output: the PATH is empty");
             line.output = std::filesystem::path(value);
             return std::string();
         }},
        {"--name", "-n", true, false, [](CommandLine& line, const Text& value) {
             line.name = Utf8(std::filesystem::path(value));
             return Identifier("--name", *line.name);
         }},
        {"--firmware", nullptr, false, false, [](CommandLine& line, const Text&) {
             line.format.style = HeaderFormat::Style::Firmware;
             return std::string();
         }},
        {"--attribute", nullptr, true, true, [](CommandLine& line, const Text& value) {
             line.format.attribute = Utf8(std::filesystem::path(value));
             const bool oneLine = std::none_of(line.format.attribute.begin(), line.format.attribute.end(),
                                               [](char c) { return static_cast<unsigned char>(c) < 0x20; });
             return oneLine ? std::string() : std::string("--attribute: the TEXT must be one line");
         }},
        {"--align", nullptr, true, true, [](CommandLine& line, const Text& value) {
             const std::string text = Utf8(std::filesystem::path(value));
             unsigned long number = 0;
             const bool digits = !text.empty() && text.size() <= 4 &&
                                 std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
             if (digits) number = std::stoul(text);
             if (!digits || number == 0 || number > 4096 || (number & (number - 1)) != 0) {
                 return "--align: '" + text + "' is not a power of two from 1 to 4096";
             }
             line.format.align = static_cast<std::uint32_t>(number);
             return std::string();
         }},
        {"--literal", nullptr, false, true, [](CommandLine& line, const Text&) {
             line.format.literal = true;
             return std::string();
         }},
        {"--whole-file", nullptr, false, true, [](CommandLine& line, const Text&) {
             line.format.wholeFile = true;
             return std::string();
         }},
        {"--table", nullptr, true, true, [](CommandLine& line, const Text& value) {
             line.format.table = Utf8(std::filesystem::path(value));
             return Identifier("--table", line.format.table);
         }},
        {"--rate", nullptr, true, true,
         [](CommandLine& line, const Text& value) { return Conversion("--rate", line, Utf8(std::filesystem::path(value))); }},
        {"--channels", nullptr, true, true,
         [](CommandLine& line, const Text& value) { return Conversion("--channels", line, Utf8(std::filesystem::path(value))); }},
        {"--sample", nullptr, true, true,
         [](CommandLine& line, const Text& value) { return Conversion("--sample", line, Utf8(std::filesystem::path(value))); }},
        {"--no-dither", nullptr, false, true,
         [](CommandLine& line, const Text& value) { return Conversion("--no-dither", line, Utf8(std::filesystem::path(value))); }},
    };
    return options;
}

CommandLine UsageError(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(error);
    return line;
}

// What the options ask for together with these FILEs, if it cannot be done.
std::string Conflict(const CommandLine& line, const std::vector<std::string>& firmwareOnlyGiven) {
    const bool firmware = line.format.style == HeaderFormat::Style::Firmware;
    if (!firmware && !firmwareOnlyGiven.empty()) return firmwareOnlyGiven.front() + " needs --firmware";
    if (line.files.empty()) return "no FILE given";
    if (line.name && line.files.size() > 1) {
        return "--name names the array of one FILE, and " + std::to_string(line.files.size()) + " are given";
    }
    if (!firmware && line.output && line.files.size() > 1) {
        return "--output with several FILEs needs --firmware: a classic header holds one array";
    }
    if (line.format.wholeFile && line.conversion.Requested()) {
        return "--whole-file embeds a file as it is, which --rate, --channels, --sample and --no-dither change";
    }
    if (!line.format.table.empty() && line.files.size() < 2) return "--table needs several FILEs";
    if (!line.format.table.empty() && !line.output) {
        return "--table needs --output: the table and its sounds go into one header";
    }
    if (firmware) {
        // The sounds of one header must not clash; without --output each FILE
        // has a header of its own.
        const std::vector<std::string> names = SoundNames(line.files, line.name);
        if (line.output) {
            if (auto clash = NameClash(line.files, names, line.format.table)) return *clash;
        } else {
            for (std::size_t i = 0; i < line.files.size(); ++i) {
                if (auto clash = NameClash({line.files[i]}, {names[i]}, {})) return *clash;
            }
        }
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<Text>& arguments) {
    CommandLine line;
    std::vector<std::string> firmwareOnlyGiven;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Text& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.files.emplace_back(argument);
            continue;
        }
        if (argument == Text{'-', '-'}) {
            optionsEnded = true;
            continue;
        }
        // --name=VALUE as well as --name VALUE.
        const std::string spelled = Utf8(std::filesystem::path(argument));
        const std::size_t equals = spelled.find('=');
        const std::string key = spelled.substr(0, equals);
        const auto option = std::find_if(Options().begin(), Options().end(), [&](const Option& o) {
            return key == o.name || (o.shortName && key == o.shortName);
        });
        if (option == Options().end()) return UsageError("unknown option: " + key);
        Text value;
        if (option->takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);  // the option's name is ASCII: one unit a character
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return UsageError(std::string(option->name) + " needs a value");
            }
        } else if (equals != std::string::npos) {
            return UsageError(std::string(option->name) + " takes no value");
        }
        if (option->firmwareOnly) firmwareOnlyGiven.push_back(option->name);
        const std::string error = option->apply(line, value);
        if (!error.empty()) return UsageError(error);
        if (line.action != CommandLine::Action::Convert) return line;  // --help, --version
    }
    if (const std::string conflict = Conflict(line, firmwareOnlyGiven); !conflict.empty()) return UsageError(conflict);
    return line;
}

}  // namespace quendrel::cli
