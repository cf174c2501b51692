/*
 * Turns the arguments into one CommandLine, either ready to carry out or holding a usage error. A
 * single pass from left to right looks each option up in a static table and runs its apply
 * function, which stores the value and answers with an empty string or with what is wrong; the
 * first error ends the pass. Rules between options wait until the pass is over, so they hold
 * whatever order the options came in. Help and version end the pass at once and skip those rules.
 * The conversion options stand in the table in every build, but without the conversion libraries
 * they only refuse.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

#include "cli/printing.h"
#ifdef QUENDREL_HAVE_CONVERSION
#include <quendrel/ima_adpcm.h>

#include "convert/ima_adpcm_block.h"
#endif
#include "cli/sound_names.h"
#include "core/export/output_path.h"
#include "core/header/c_identifier.h"
#include "quendrel_limits.h"

namespace quendrel::cli {
namespace {

using Text = std::filesystem::path::string_type;

// An option's value as given (a path keeps its own encoding) and as UTF-8.
struct Value {
    // Both are references that last only as long as the apply call, since the UTF-8 text is a
    // temporary there; an apply function must copy what it keeps.
    const Text& given;
    const std::string& utf8;
};

// One row of the option table. apply also runs for an option that takes no value, and then gets an
// empty one.
struct Option {
    const char* name;       // "--output"
    const char* shortName;  // "-o", or nullptr
    bool takesValue;
    // Not enforced when the option is met, as --firmware may still follow; the parser notes the
    // option and Conflict decides.
    bool firmwareOnly;
    // Takes the value into the command line; returns what is wrong with it.
    std::function<std::string(CommandLine&, const Value&)> apply;
};

// A preview's PATH: a file of its own, never standard output, which may
// carry the header.
std::string PreviewPath(const char* option, std::optional<std::filesystem::path>& target, const Text& given) {
    if (given.empty()) return std::string(option) + ": the PATH is empty";
    // The characters of Text are wide on Windows and narrow elsewhere; the braces build a
    // one-character string of either kind.
    if (given == Text{'-'}) return std::string(option) + ": the PATH must be a file, not standard output (\"-\")";
    target = std::filesystem::path(given);
    return {};
}

// A path as it names a file, to tell two names of one file apart from two files.
std::filesystem::path Normal(const std::filesystem::path& path) {
    // Works on the text of the path and the current directory, so "x/../a.wav" and "./a.wav" come
    // out equal, while links are not followed.
    return std::filesystem::absolute(path).lexically_normal();
}

std::string Identifier(const char* option, const std::string& text) {
    if (!IsCIdentifier(text)) return std::string(option) + ": '" + text + "' is not a C identifier";
    if (IsReservedName(text)) {
        return std::string(option) + ": '" + text + "' is taken by C, C++ or <stdint.h>, or reserved to the compiler";
    }
    return {};
}

// The length limit keeps std::stoul from overflowing: nine digits fit even a 32-bit unsigned long.
// The digit test also shuts out the empty text, on which stoul throws, and the signs and leading
// blanks it would accept.
bool AllDigits(const std::string& text, std::size_t longest) {
    return !text.empty() && text.size() <= longest &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "a, b, c", or with `last` between the last two ("a, b or c").
template <typename Range>
std::string Listed(const Range& items, const char* last) {
    std::string text;
    const std::size_t count = std::size(items);
    std::size_t i = 0;
    for (const auto& item : items) {
        // A single item gets no separator, and `last` goes in only before the final one: 1 and 2
        // with " or " give "1 or 2".
        if (i > 0) text += i + 1 == count ? last : ", ";
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(item)>>) {
            text += std::to_string(item);
        } else {
            text += item;
        }
        ++i;
    }
    return text;
}

// The options that decode and convert the input, where the build can; where
// it cannot, each of them is refused, saying why.
#ifdef QUENDREL_HAVE_CONVERSION
using ConversionOption = std::string (*)(ConversionRequest&, const std::string&);

// Adapts a function on the ConversionRequest to the table's signature, so that the conversion
// options can touch no other part of the command line. All of them are firmware-only and have no
// short name.
Option Conversion(const char* name, bool takesValue, ConversionOption apply) {
    return {name, nullptr, takesValue, true,
            [apply](CommandLine& line, const Value& value) { return apply(line.conversion, value.utf8); }};
}
#else
// Takes a null pointer where the other build takes a function, which lets the table's rows read
// the same in both.
Option Conversion(const char* name, bool takesValue, std::nullptr_t) {
    return {name, nullptr, takesValue, true, [name](CommandLine&, const Value&) {
                return std::string(name) +
                       ": this quendrel-cli was built without libsndfile and libsoxr, which converting needs";
            }};
}
#endif

#ifdef QUENDREL_HAVE_CONVERSION
std::string Rate(ConversionRequest& request, const std::string& value) {
    using limits::kHighestRate, limits::kLowestRate;
    // Anything but one to nine digits becomes 0, so the range test refuses it too; that works as
    // long as kLowestRate is above 0.
    const unsigned long rate = AllDigits(value, 9) ? std::stoul(value) : 0;
    if (rate < kLowestRate || rate > kHighestRate) {
        return "--rate: '" + value + "' is not a rate from " + std::to_string(kLowestRate) + " to " +
               std::to_string(kHighestRate) + " Hz";
    }
    request.rate = static_cast<std::uint32_t>(rate);
    return {};
}

std::string Channels(ConversionRequest& request, const std::string& value) {
    const auto& counts = limits::kChannelCounts;
    // The counts are turned into text rather than the value into a number, so "02" does not pass
    // for 2.
    const auto count = std::find_if(std::begin(counts), std::end(counts),
                                    [&](unsigned c) { return value == std::to_string(c); });
    if (count == std::end(counts)) return "--channels: '" + value + "' is not " + Listed(counts, " or ");
    request.channels = static_cast<std::uint16_t>(*count);
    return {};
}

std::string Sample(ConversionRequest& request, const std::string& value) {
    request.sample = SampleFormatNamed(value);
    if (!request.sample) return "--sample: '" + value + "' is not one of " + Listed(limits::kSampleFormats, ", ");
    return {};
}

std::string BlockAlign(ConversionRequest& request, const std::string& value) {
    using limits::kImaBlockLeast, limits::kImaBlockMost, limits::kImaBlockStep;
    // Text that is not one to five digits becomes 0 and goes through the same test as a real size.
    // A size that suits mono may still not suit more channels, so Conflict tests it again when
    // --channels is given.
    const unsigned long bytes = AllDigits(value, 5) ? std::stoul(value) : 0;
    // Before the channels are known: what fits no mono block fits no block.
    if (!quendrel_ima_adpcm_block_fits(static_cast<std::uint32_t>(bytes), 1)) {
        return "--block-align: '" + value + "' is not a multiple of " + std::to_string(kImaBlockStep) + " from " +
               std::to_string(kImaBlockLeast) + " to " + std::to_string(kImaBlockMost);
    }
    request.blockAlign = static_cast<std::uint16_t>(bytes);
    return {};
}

std::string NoDither(ConversionRequest& request, const std::string&) {
    request.dither = false;
    // Records that the option was given, apart from the setting it leads to.
    request.noDitherGiven = true;
    return {};
}
#else
// The names of the functions in the other branch, so that the table compiles unchanged.
constexpr std::nullptr_t Rate = nullptr, Channels = nullptr, Sample = nullptr, NoDither = nullptr, BlockAlign = nullptr;
#endif

const std::vector<Option>& Options() {
    // Built on the first call and constant from then on, so iterators from separate calls belong
    // to the same vector and stay valid.
    static const std::vector<Option> options = {
        {"--help", nullptr, false, false, [](CommandLine& line, const Value&) {
             // Any action other than Convert makes the parser return right after this option.
             line.action = CommandLine::Action::Help;
             return std::string();
         }},
        {"--version", nullptr, false, false, [](CommandLine& line, const Value&) {
             line.action = CommandLine::Action::Version;
             return std::string();
         }},
        {"--allow-short", nullptr, false, false, [](CommandLine& line, const Value&) {
             line.allowShort = true;
             return std::string();
         }},
        {"--output", "-o", true, false, [](CommandLine& line, const Value& value) {
             if (value.given.empty()) return std::string("--output: the PATH is empty");
             // "-" is taken here, unlike for a preview; ToStandardOutput recognizes it later.
             line.output = std::filesystem::path(value.given);
             return std::string();
         }},
        {"--name", "-n", true, false, [](CommandLine& line, const Value& value) {
             // Stored before it is checked, which does no harm: on an error UsageError returns a
             // fresh CommandLine.
             line.name = value.utf8;
             return Identifier("--name", *line.name);
         }},
        {"--firmware", nullptr, false, false, [](CommandLine& line, const Value&) {
             line.format.style = HeaderFormat::Style::Firmware;
             return std::string();
         }},
        {"--attribute", nullptr, true, true, [](CommandLine& line, const Value& value) {
             line.format.attribute = value.utf8;
             // Every control character below 0x20 is refused, tabs included. The cast matters
             // where char is signed: the UTF-8 byte 0xC3 would be -61 there and count as a control
             // character.
             const bool oneLine = std::none_of(line.format.attribute.begin(), line.format.attribute.end(),
                                               [](char c) { return static_cast<unsigned char>(c) < 0x20; });
             return oneLine ? std::string() : std::string("--attribute: the TEXT must be one line");
         }},
        {"--align", nullptr, true, true, [](CommandLine& line, const Value& value) {
             const unsigned long most = limits::kHighestAlign;
             const unsigned long number = AllDigits(value.utf8, 4) ? std::stoul(value.utf8) : 0;
             // A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is
             // 8. Zero needs its own test, as it would pass this one.
             if (number == 0 || number > most || (number & (number - 1)) != 0) {
                 return "--align: '" + value.utf8 + "' is not a power of two from 1 to " + std::to_string(most);
             }
             line.format.align = static_cast<std::uint32_t>(number);
             return std::string();
         }},
        {"--literal", nullptr, false, true, [](CommandLine& line, const Value&) {
             line.format.literal = true;
             return std::string();
         }},
        {"--whole-file", nullptr, false, true, [](CommandLine& line, const Value&) {
             line.format.wholeFile = true;
             return std::string();
         }},
        {"--far", nullptr, false, true, [](CommandLine& line, const Value&) {
             line.format.far = true;
             return std::string();
         }},
        {"--table", nullptr, true, true, [](CommandLine& line, const Value& value) {
             // An empty table name means that no table was asked for; Conflict and the name check
             // rely on that.
             line.format.table = value.utf8;
             return Identifier("--table", line.format.table);
         }},
        {"--preview", nullptr, true, true, [](CommandLine& line, const Value& value) {
             return PreviewPath("--preview", line.preview, value.given);
         }},
        {"--preview-avr", nullptr, true, true, [](CommandLine& line, const Value& value) {
             return PreviewPath("--preview-avr", line.previewAvr, value.given);
         }},
        Conversion("--rate", true, Rate),
        Conversion("--channels", true, Channels),
        Conversion("--sample", true, Sample),
        Conversion("--no-dither", false, NoDither),
        Conversion("--block-align", true, BlockAlign),
    };
    return options;
}

CommandLine UsageError(std::string error) {
    // Starts afresh, so none of the files or options gathered before the error reach the caller.
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(error);
    return line;
}

// What the options ask for together with these FILEs, if it cannot be done.
std::string Conflict(const CommandLine& line, const std::vector<std::string>& firmwareOnlyGiven) {
    // The first rule broken is the one reported, and later rules lean on earlier ones: the calls
    // of files.front() need the test for an empty list.
    const bool firmware = line.format.style == HeaderFormat::Style::Firmware;
    // Names the first such option as typed: --far --rate 8000 without --firmware reports --far.
    if (!firmware && !firmwareOnlyGiven.empty()) return firmwareOnlyGiven.front() + " needs --firmware";
    if (line.files.empty()) return "no FILE given";
    if (line.name && line.files.size() > 1) {
        return "--name names the array of one FILE, and " + std::to_string(line.files.size()) + " are given";
    }
    if (!firmware && line.output && line.files.size() > 1) {
        return "--output with several FILEs needs --firmware: a classic header holds one array";
    }
    if (line.format.far) {
        // Its sounds are assembler data in flash, each read through its descriptor.
        if (!line.format.attribute.empty()) return "--far puts the sounds in flash itself, and takes no --attribute";
        if (line.format.literal) return "--far writes the sounds as assembler data, not as string literals";
        if (line.format.wholeFile) return "--far writes sounds a player starts, and --whole-file embeds a file";
    }
    // Stands before the wider rule below so that a codec gets its own explanation.
    if (line.format.wholeFile && line.conversion.sample && IsCodec(*line.conversion.sample)) {
        return "--whole-file embeds a file as it is, and with --sample ima-adpcm or qoa the array is the encoded "
               "stream";
    }
    if (line.format.wholeFile && line.conversion.Requested()) {
        return "--whole-file embeds a file as it is, which --rate, --channels, --sample and --no-dither change";
    }
#ifdef QUENDREL_HAVE_CONVERSION
    // Needed only in this build, as the other one has already refused --block-align during the
    // pass.
    if (const auto& blockAlign = line.conversion.blockAlign) {
        if (line.conversion.sample != SampleFormat::ImaAdpcm) return "--block-align needs --sample ima-adpcm";
        // Without --channels the count is not known here, so only a pair given together is judged.
        if (const auto& channels = line.conversion.channels) {
            if (std::string misfit = ImaAdpcmBlockMisfit(*blockAlign, *channels); !misfit.empty()) {
                return "--block-align: " + misfit;
            }
        }
    }
#endif
    // The previews are firmware-only, so from here on --firmware is certain to be set.
    if (line.WantsPreview()) {
        const char* option = line.preview ? "--preview" : "--preview-avr";
        if (line.files.size() > 1) {
            return std::string(option) + " is of one FILE, and " + std::to_string(line.files.size()) + " are given";
        }
        // A preview never replaces the sound it is made from, its header or the other preview.
        const std::filesystem::path header = line.output ? *line.output : OutputPathFor(line.files.front());
        // Holds pointers to the optionals, so one loop can serve both options and skip the one not
        // given.
        const std::pair<const char*, const std::optional<std::filesystem::path>*> previews[] = {
            {"--preview", &line.preview}, {"--preview-avr", &line.previewAvr}};
        for (const auto& [name, given] : previews) {
            if (!*given) continue;
            const std::filesystem::path& path = **given;
            const std::filesystem::path normal = Normal(path);
            if (normal == Normal(line.files.front())) return std::string(name) + ": the PATH is the FILE itself";
            // On standard output there is no header file to protect. Normal would turn "-" into a
            // file of that name in the current directory, and the preview "./-" would be refused
            // for nothing.
            if (!line.ToStandardOutput() && normal == Normal(header)) {
                return std::string(name) + ": the PATH is the header's";
            }
        }
        if (line.preview && line.previewAvr && Normal(*line.preview) == Normal(*line.previewAvr)) {
            return "--preview and --preview-avr name the same file";
        }
    }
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
            // Each FILE is checked alone, so two headers may use the same name. The table name
            // passed is empty because --table without --output was refused above.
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
        // Only the first "=" splits: --attribute=a=b gives the key --attribute and the value a=b.
        // Without one, find returns npos and substr keeps the whole argument.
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
                // The next argument is the value whatever it looks like, even with a leading dash:
                // --output --name writes to a file called "--name". Moving i on keeps it from
                // being read again as an option or a FILE.
                value = arguments[++i];
            } else {
                return UsageError(std::string(option->name) + " needs a value");
            }
        } else if (equals != std::string::npos) {
            return UsageError(std::string(option->name) + " takes no value");
        }
        if (option->firmwareOnly) firmwareOnlyGiven.push_back(option->name);
        const std::string error = option->apply(line, Value{value, Utf8(std::filesystem::path(value))});
        if (!error.empty()) return UsageError(error);
        // Leaves before Conflict, so --help needs no FILE. What follows is not looked at, but an
        // error before it has already won: --help --bogus shows the help, --bogus --help is a
        // usage error.
        if (line.action != CommandLine::Action::Convert) return line;  // --help, --version
    }
    if (const std::string conflict = Conflict(line, firmwareOnlyGiven); !conflict.empty()) return UsageError(conflict);
    return line;
}

}  // namespace quendrel::cli
