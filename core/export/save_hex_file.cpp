/*
 * Exports the sample bytes of a wave file as header text and words the result for the user. The
 * path overload opens the input and names the output; the source overload locates the data, opens
 * the output, writes and commits. An exception on the way skips the commit, and FileOutput then
 * discards its temporary file.
 */
#include "core/export/save_hex_file.h"

#include "core/export/messages.h"
#include "core/export/output_path.h"
#include "core/files/input_file.h"
#include "core/header/header_writer.h"
#include "core/header/make_header_text.h"
#include "core/wave/data_locator.h"

namespace quendrel {

SaveOutcome SaveHexFile(const std::filesystem::path& input, const WaveHeader& header, ProgressDisplay& progress) {
    const auto source = InputFile::Open(input);
    // Every failed open of the input ends here, so the user is asked to select a file.
    if (!source) return {SaveOutcome::Kind::NothingSelected};
    FileOutput output(OutputPathFor(input));
    return SaveHexFile(*source, output, header, progress);
}

SaveOutcome SaveHexFile(ByteSource& input, Output& output, const WaveHeader& header, ProgressDisplay& progress,
                        std::string_view arrayName) {
    using Kind = SaveOutcome::Kind;
    const auto data = LocateSampleData(input);
    if (!data) return {Kind::NoDataChunk};
    if (!output.Open()) return {Kind::CreateFailed};

    // The array holds what the file can deliver, and space is set aside for
    // that, not for what its size field claims: a lying field must not hold
    // disk for bytes that never come.
    Sound sound;
    sound.name = arrayName;
    sound.header = header;
    sound.dataLength = HeldSampleBytes(input, *data);
    sound.length = sound.dataLength;
    const auto text = MakeHeaderText(HeaderFormat{});
    // The lambda hands over the input as it stands, without a seek, so it must already be at the
    // first sample.
    input.Seek(data->offset);
    const auto source = [&input](std::size_t) -> ByteSource& { return input; };
    // One sound goes in, so the first count is the whole result.
    const std::uint64_t saved = WriteHeader(*text, {&sound, 1}, source, output, progress).front();
    output.Commit();
    // Compared with the size field, not with `dataLength`: 600 bytes saved against a field of 1000
    // give DataEndsEarly, and the shorter output stays committed.
    return {saved == data->size ? Kind::Saved : Kind::DataEndsEarly, saved, data->size};
}

std::string SaveOutcomeMessage(const SaveOutcome& outcome) {
    switch (outcome.kind) {
        case SaveOutcome::Kind::NothingSelected: return std::string(message::kSelectFirst);
        case SaveOutcome::Kind::NoDataChunk: return std::string(message::kNoDataChunk);
        case SaveOutcome::Kind::CreateFailed: return std::string(message::kCreateFailed);
        case SaveOutcome::Kind::Saved: return std::string(message::kSaveSuccess);
        case SaveOutcome::Kind::DataEndsEarly: return DataEndsEarlyMessage(outcome.saved, outcome.expected);
    }
    return {};
}

}  // namespace quendrel
