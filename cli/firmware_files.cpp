#include "cli/firmware_files.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cli/output_choice.h"
#include "cli/previews.h"
#include "cli/printing.h"
#include "cli/sound_names.h"
#include "core/export/firmware_sound.h"
#include "core/files/input_file.h"
#include "core/files/output.h"
#include "core/header/header_writer.h"
#include "core/header/make_header_text.h"
#include "core/wave/sample_loop.h"

#ifdef QUENDREL_HAVE_CONVERSION
#include "convert/convert_sound.h"
#endif

namespace quendrel::cli {
namespace {

// The FILEs of one header and their names; the header goes where
// ChooseOutput says for its first FILE.
struct HeaderJob {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> names;
};

std::vector<HeaderJob> Jobs(const CommandLine& line) {
    const std::vector<std::string> names = SoundNames(line.files, line.name);
    if (line.output) return {{line.files, names}};
    std::vector<HeaderJob> jobs;
    for (std::size_t i = 0; i < line.files.size(); ++i) jobs.push_back({{line.files[i]}, {names[i]}});
    return jobs;
}

// One FILE's sound and where its array's bytes are; or no sound, when a
// problem was reported. Nothing is held open: a header of hundreds of sounds
// opens each again when its turn comes.
struct ReadSound {
    std::optional<Sound> sound;
    std::filesystem::path bytesFile;  // the file holding the array's bytes
    std::uint64_t firstByte = 0;      // where they start in it
    StoredSamplesAt samples;          // where its samples are: for a preview
#ifdef QUENDREL_HAVE_CONVERSION
    std::unique_ptr<SpoolFile> spool;  // a converted sound's bytes, kept until the header is written
#endif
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
    // A file that cannot be opened says why as when its bytes are copied; and
    // a WAV whose data ends early is refused as then, where libsndfile would
    // take it as far as it goes without a word. Closed before libsndfile
    // opens it: on Windows an input is opened without sharing. The loop of a
    // WAV's "smpl" chunk is read here too, as libsndfile versions differ on
    // where a loop ends; other inputs have none.
    std::optional<SampleLoop> loop;
    std::uint32_t loopRate = 0;
    {
        SystemError failure(0);
        const auto input = InputFile::Open(file, &failure);
        if (!input) {
            Print(Problem(file, CannotOpen(failure)), errors);
            return {};
        }
        const FirmwareSoundRead wave = ReadFirmwareSound(*input, line.format, line.allowShort);
        if (ShortDataRefused(line, file, wave, errors)) return {};
        if (wave.sound) {
            loop = wave.sound->loop;
            loopRate = wave.sound->format.sampleRate;
        }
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
    ReadSound read;
    read.sound = converted.sound;
    if (loop) {
        read.sound->loop = ScaleLoop(*loop, loopRate, read.sound->format.sampleRate, FramesOf(*read.sound));
    }
    read.bytesFile = converted.samples->path();
    read.samples = {read.bytesFile, 0};
    read.spool = std::move(converted.samples);
    return read;
}
#endif

ReadSound CopyFile(const CommandLine& line, const std::filesystem::path& file, std::FILE* errors) {
    SystemError failure(0);
    const auto input = InputFile::Open(file, &failure);
    if (!input) {
        Print(Problem(file, CannotOpen(failure)), errors);
        return {};
    }
    FirmwareSoundRead read = ReadFirmwareSound(*input, line.format, line.allowShort);
    if (ShortDataRefused(line, file, read, errors)) return {};
    if (!read.sound) {
        Print(Problem(file, read.problem), errors);
        return {};
    }
    ReadSound found;
    found.sound = read.sound;
    found.bytesFile = file;
    found.firstByte = read.firstByte;
    found.samples = {file, read.samplesOffset};
    return found;
}

// Reads every FILE of the job; reports each one that cannot be in it.
bool ReadSounds(const CommandLine& line, const HeaderJob& job, std::vector<ReadSound>& reads, std::FILE* errors) {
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
        reads.push_back(std::move(read));
    }
    return all;
}

// A sound's input could not be opened again for its array (it can have gone
// since it was read): what() is the whole report.
class SoundReopenFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool WriteJob(const CommandLine& line, const HeaderJob& job, ProgressDisplay& progress, std::FILE* errors) {
    std::vector<ReadSound> reads;
    if (!ReadSounds(line, job, reads, errors)) return false;
    std::vector<Sound> sounds;
    for (const ReadSound& read : reads) sounds.push_back(*read.sound);
    // A preview that cannot be made leaves the header unwritten too: all or
    // nothing for the one FILE a preview is of.
    std::vector<PreviewFile> previews;
    if (line.WantsPreview()) {
        auto made = MakePreviews(line, job.files.front(), sounds.front(), reads.front().samples, errors);
        if (!made) return false;
        previews = std::move(*made);
    }

    ChosenOutput chosen = ChooseOutput(line, job.files.front());
    // The output's problems name it and say what the system said.
    const std::filesystem::path shown = chosen.path.empty() ? std::filesystem::path("standard output") : chosen.path;
    const auto cannotWrite = [&](const SystemError& why) {
        Print(Problem(shown, CannotWrite(why)), errors);
        return false;
    };
    SystemError failure(0);
    if (!chosen.output->Open(&failure)) return cannotWrite(failure);
    std::unique_ptr<InputFile> current;  // the one input open at a time
    const auto openSource = [&](std::size_t index) -> ByteSource& {
        current.reset();
        SystemError failure(0);
        current = InputFile::Open(reads[index].bytesFile, &failure);
        if (!current) throw SoundReopenFailed(Problem(job.files[index], CannotOpen(failure)));
        current->Seek(reads[index].firstByte);
        return *current;
    };
    const auto text = MakeHeaderText(line.format);
    try {
        const std::vector<std::uint64_t> written = WriteHeader(*text, sounds, openSource, *chosen.output, progress);
        current.reset();
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            // The header already promised this many bytes: a file that shrank
            // while it was read must not leave a header that breaks its promise.
            if (written[i] < sounds[i].length) {
                Print(Problem(job.files[i], "the file ended while it was read"), errors);
                return false;
            }
        }
        chosen.output->Commit();
    } catch (const OutputError& error) {
        return cannotWrite(error.system());
    }
    return WritePreviews(previews, errors);
}

}  // namespace

bool ConvertToFirmware(const CommandLine& line, ProgressDisplay& progress, std::FILE* errors) {
    bool allWritten = true;
    for (const HeaderJob& job : Jobs(line)) {
        try {
            allWritten = WriteJob(line, job, progress, errors) && allWritten;
        } catch (const SoundReopenFailed& report) {
            Print(report.what(), errors);
            allWritten = false;
        } catch (const std::exception& error) {
            Print("quendrel-cli: " + std::string(error.what()) + "\n", errors);
            allWritten = false;
        }
    }
    return allWritten;
}

}  // namespace quendrel::cli
