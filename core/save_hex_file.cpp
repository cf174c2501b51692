/*
 * Turns a wave file into a header file holding its sample bytes as an array, and turns the outcome
 * into a message. The path overload opens the input and derives the output's name, then hands both
 * to the stream overload, which does the work. There the order matters: find the data, create the
 * output, reserve space, write, commit.
 */
#include "save_hex_file.h"

#include "data_locator.h"
#include "file_target.h"
#include "header_text.h"
#include "header_writer.h"
#include "input_file.h"
#include "messages.h"

namespace quendrel {

std::filesystem::path OutputPathFor(const std::filesystem::path& input) {
    std::filesystem::path output = input;
    // Appends rather than replacing the extension: "kick.wav" gives "kick.wav.h".
    output += ".h";
    return output;
}

SaveOutcome SaveHexFile(const std::filesystem::path& input, const WaveHeader& header, ProgressDisplay& progress) {
    const auto source = InputFile::Open(input);
    if (!source) return {SaveOutcome::Kind::NothingSelected};
    FileTarget output(OutputPathFor(input));
    return SaveHexFile(*source, output, header, progress);
}

SaveOutcome SaveHexFile(ByteSource& input, OutputTarget& output, const WaveHeader& header, ProgressDisplay& progress,
                        std::string_view arrayName) {
    using Kind = SaveOutcome::Kind;
    const auto data = LocateSampleData(input);
    if (!data) return {Kind::NoDataChunk};
    // Comes after the data lookup, so an input without sample data returns before an output is
    // created.
    if (!output.Create()) return {Kind::CreateFailed};

    // The array holds what the file can deliver, and space is set aside for
    // that, not for what its size field claims: a lying field must not hold
    // disk for bytes that never come.
    Sound sound;
    sound.name = arrayName;
    sound.header = header;
    sound.dataLength = HeldSampleBytes(input, *data);
    sound.length = sound.dataLength;
    const auto text = HeaderText::For(HeaderFormat{});
    output.Reserve(text->Length({&sound, 1}));
    // WriteHeader is handed no offset, so the source must already stand at the first sample byte.
    input.Seek(data->offset);
    ByteSource* const sources[] = {&input};
    const std::uint64_t saved = WriteHeader(*text, {&sound, 1}, sources, output.sink(), progress).front();
    output.Commit();
    // With a size field of 1000 and 600 bytes saved, the result is DataEndsEarly, 600, 1000; the
    // shorter output has still been committed.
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
    // Reached only when kind holds a value outside the enumerators.
    return {};
}

}  // namespace quendrel
