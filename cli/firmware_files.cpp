#include "firmware_files.h"

#include <memory>
#include <optional>
#include <vector>

#include "file_error.h"
#include "file_target.h"
#include "firmware_sound.h"
#include "header_text.h"
#include "header_writer.h"
#include "input_file.h"
#include "printing.h"
#include "save_hex_file.h"
#include "sound_names.h"
#include "standard_output.h"

#ifdef QUENDREL_HAVE_CONVERSION
#include "convert_sound.h"
#endif

namespace quendrel::cli {
namespace {

// The FILEs of one header, their names, and where it goes.
struct HeaderJob {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> names;
    std::filesystem::path output;  // empty: standard output
};

std::vector<HeaderJob> Jobs(const CommandLine& line) {
    const std::vector<std::string> names = SoundNames(line.files, line.name);
    if (line.output) return {{line.files, names, line.ToStandardOutput() ? std::filesystem::path() : *line.output}};
    std::vector<HeaderJob> jobs;
    for (std::size_t i = 0; i < line.files.size(); ++i) {
        jobs.push_back({{line.files[i]}, {names[i]}, OutputPathFor(line.files[i])});
    }
    return jobs;
}

// One FILE's sound and the source of its array's bytes, each positioned at its
// first byte; or nothing, when a problem was reported.
struct ReadSound {
    std::optional<Sound> sound;
    std::unique_ptr<ByteSource> bytes;
};

// A data chunk that ends before its size field says, unless that is allowed.
bool ShortDataRefused(const CommandLine& line, const std::filesystem::path& file, const FirmwareSoundRead& read,
                      std::FILE* errors) {
    if (!read.claimed || line.allowShort) return false;
    Print(Problem(file, read.problem + "; " + ShortDataWaysOut(file)), errors);
    return true;
}

#ifdef QUENDREL_HAVE_CONVERSION
ReadSound ConvertFile(const CommandLine& line, const std::filesystem::path& file, std::FILE* errors) {
    // A WAV whose data ends early is refused as when its bytes are copied;
    // libsndfile would take it as far as it goes without a word.
    if (const auto input = InputFile::Open(file)) {
        if (ShortDataRefused(line, file, ReadFirmwareSound(*input, line.format, false), errors)) return {};
    }
    ConvertedSound converted = ConvertSound(file, line.conversion);
    if (!converted.sound) {
        Print(Problem(file, converted.problem), errors);
        return {};
    }
    // Clipping is never silent, though the header is written all the same.
    if (converted.clipped > 0) {
        Print(Problem(file, std::to_string(converted.clipped) + (converted.clipped == 1 ? " sample" : " samples") +
                                " clipped in the conversion"),
              errors);
    }
    return {converted.sound, std::move(converted.samples)};
}
#endif

ReadSound CopyFile(const CommandLine& line, const std::filesystem::path& file, std::FILE* errors) {
    auto input = InputFile::Open(file);
    if (!input) {
        Print(Problem(file, "cannot be opened (missing, a folder, or no permission)"), errors);
        return {};
    }
    FirmwareSoundRead read = ReadFirmwareSound(*input, line.format, line.allowShort);
    if (ShortDataRefused(line, file, read, errors)) return {};
    if (!read.sound) {
        Print(Problem(file, read.problem), errors);
        return {};
    }
    input->Seek(read.firstByte);
    return {read.sound, std::move(input)};
}

// Reads every FILE of the job; reports each one that cannot be in it.
bool ReadSounds(const CommandLine& line, const HeaderJob& job, std::vector<std::unique_ptr<ByteSource>>& inputs,
                std::vector<Sound>& sounds, std::FILE* errors) {
    bool all = true;
    for (std::size_t i = 0; i < job.files.size(); ++i) {
        const std::filesystem::path& file = job.files[i];
#ifdef QUENDREL_HAVE_CONVERSION
        ReadSound read = line.conversion.Requested() ? ConvertFile(line, file, errors) : CopyFile(line, file, errors);
#else
        ReadSound read = CopyFile(line, file, errors);
#endif
        if (!read.sound) {
            all = false;
            continue;
        }
        read.sound->name = job.names[i];
        read.sound->fileName = Utf8(file.filename());
        sounds.push_back(*read.sound);
        inputs.push_back(std::move(read.bytes));
    }
    return all;
}

bool WriteJob(const CommandLine& line, const HeaderJob& job, ProgressDisplay& progress, std::FILE* errors) {
    std::vector<std::unique_ptr<ByteSource>> inputs;
    std::vector<Sound> sounds;
    if (!ReadSounds(line, job, inputs, sounds, errors)) return false;

    std::unique_ptr<OutputTarget> target;
    if (job.output.empty()) {
        target = std::make_unique<StandardOutputTarget>();
    } else {
        target = std::make_unique<FileTarget>(job.output);
    }
    if (!target->Create()) {
        Print(Problem(job.output, "cannot be written (read-only, a folder, or no permission)"), errors);
        return false;
    }
    const auto text = HeaderText::For(line.format);
    target->Reserve(text->Length(sounds));
    std::vector<ByteSource*> sources;
    for (const auto& input : inputs) sources.push_back(input.get());
    const std::vector<std::uint64_t> written = WriteHeader(*text, sounds, sources, target->sink(), progress);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // The header already promised this many bytes: a file that shrank
        // while it was read must not leave a header that breaks its promise.
        if (written[i] < sounds[i].length) {
            Print(Problem(job.files[i], "the file ended while it was read"), errors);
            return false;
        }
    }
    target->Commit();
    return true;
}

}  // namespace

bool ConvertToFirmware(const CommandLine& line, ProgressDisplay& progress, std::FILE* errors) {
    bool allWritten = true;
    for (const HeaderJob& job : Jobs(line)) {
        try {
            allWritten = WriteJob(line, job, progress, errors) && allWritten;
        } catch (const std::exception& error) {
            Print("quendrel-cli: " + std::string(error.what()) + "\n", errors);
            allWritten = false;
        }
    }
    return allWritten;
}

}  // namespace quendrel::cli
