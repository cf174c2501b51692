/*
 * Makes WAV previews of one sound and writes them in two separate steps. MakePreviews reads the
 * stored samples once, decodes them for each option given and builds the files' bytes in memory,
 * so a refusal is known before any preview is written. WritePreviews then puts the finished bytes
 * into their files and carries on after a failure.
 */
#include "cli/previews.h"

#include <cstring>

#include "cli/avr_output.h"
#include "cli/chip_samples.h"
#include "cli/preview_wav.h"
#include "cli/printing.h"
#include "core/files/input_file.h"
#include "core/files/output.h"

namespace quendrel::cli {
namespace {

// The stored samples in memory, as the decoders take them; or nothing, when
// the problem was reported.
std::optional<std::vector<unsigned char>> ReadSamples(const std::filesystem::path& file, const Sound& sound,
                                                      const StoredSamplesAt& at, std::FILE* errors) {
    SystemError failure(0);
    const auto input = InputFile::Open(at.file, &failure);
    if (!input) {
        Print(Problem(file, CannotOpen(failure)), errors);
        return std::nullopt;
    }
    input->Seek(at.offset);
    std::vector<unsigned char> bytes(sound.dataLength);
    // Fewer bytes than asked for means the file ended early; a partly filled buffer must not reach
    // the decoders, which would take its zeros for sound.
    if (input->Read(bytes) < bytes.size()) {
        Print(Problem(file, "the file ended while it was read"), errors);
        return std::nullopt;
    }
    return bytes;
}

std::string LittleEndian(const std::vector<std::int16_t>& samples) {
    std::string bytes(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Made unsigned first, so that mask and shift work on the plain bit pattern: -2 is 0xFFFE,
        // stored as FE and then FF.
        const auto value = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
}

// A view, not a copy, so the string must outlive it. The temporary that MakePreviews passes lives
// until the full expression with the PcmWavFile call ends, which is long enough.
std::span<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

std::optional<std::vector<PreviewFile>> MakePreviews(const CommandLine& line, const std::filesystem::path& file,
                                                     const Sound& sound, const StoredSamplesAt& samples,
                                                     std::FILE* errors) {
    // Reports the problem and gives nullopt, so that returning its result ends MakePreviews and
    // drops a preview already made for the other option.
    const auto refused = [&](const char* option, const std::string& problem) {
        Print(Problem(file, std::string(option) + ": " + problem), errors);
        return std::nullopt;
    };
    const auto stored = ReadSamples(file, sound, samples, errors);
    if (!stored) return std::nullopt;
    std::vector<PreviewFile> previews;
    if (line.preview) {
        const ChipSamples chip = ReadChipSamples(sound, *stored);
        if (!chip.problem.empty()) return refused("--preview", chip.problem);
        auto wav = PcmWavFile(sound.format.sampleRate, sound.format.channels, 16, Bytes(LittleEndian(chip.samples)));
        if (!wav) return refused("--preview", "the sound is too long for a WAV file");
        previews.push_back({*line.preview, std::move(*wav)});
    }
    if (line.previewAvr) {
        const AvrOutput avr = ReadAvrOutput(sound, *stored);
        if (!avr.problem.empty()) return refused("--preview-avr", avr.problem);
        auto wav = PcmWavFile(avr.rate, sound.format.channels, 8, avr.bytes);
        if (!wav) return refused("--preview-avr", "the sound is too long for a WAV file");
        previews.push_back({*line.previewAvr, std::move(*wav)});
    }
    return previews;
}

bool WritePreviews(const std::vector<PreviewFile>& previews, std::FILE* errors) {
    bool all = true;
    for (const PreviewFile& preview : previews) {
        const auto cannotWrite = [&](const SystemError& why) {
            Print(Problem(preview.path, CannotWrite(why)), errors);
            all = false;
        };
        FileOutput output(preview.path);
        SystemError failure(0);
        if (!output.Open(&failure)) {
            cannotWrite(failure);
            // The remaining previews are still tried; the failure is kept in `all`.
            continue;
        }
        try {
            output.Reserve(preview.bytes.size());
            output.Write(preview.bytes);
            // Reached only when Reserve and Write did not throw; otherwise the output is destroyed
            // uncommitted at the end of this pass.
            output.Commit();
        } catch (const OutputError& error) {
            cannotWrite(error.system());
        }
    }
    return all;
}

}  // namespace quendrel::cli
