#include "save_hex_file.h"

#include <algorithm>
#include <string_view>

#include "banner.h"
#include "data_locator.h"
#include "file_target.h"
#include "hex_array_writer.h"
#include "input_file.h"
#include "messages.h"

namespace quendrel {
namespace {

constexpr std::string_view kArrayHead =
    "#include <stdio.h>\r\n"
    "const unsigned char audio_data[] = {\r\n";

// Hides the progress display on every way out once it was shown.
class ShownProgress {
public:
    ShownProgress(ProgressDisplay& display, std::uint32_t bytesToExport) : display_(display) {
        display_.Show(bytesToExport);
    }
    ~ShownProgress() { display_.Hide(); }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

private:
    ProgressDisplay& display_;
};

}  // namespace

std::filesystem::path OutputPathFor(const std::filesystem::path& input) {
    std::filesystem::path output = input;
    output += ".h";
    return output;
}

SaveOutcome SaveHexFile(const std::filesystem::path& input, const WaveHeader& header, ProgressDisplay& progress) {
    const auto source = InputFile::Open(input);
    if (!source) return {SaveOutcome::Kind::NothingSelected};
    FileTarget output(OutputPathFor(input));
    return SaveHexFile(*source, output, header, progress);
}

SaveOutcome SaveHexFile(ByteSource& input, OutputTarget& output, const WaveHeader& header, ProgressDisplay& progress) {
    using Kind = SaveOutcome::Kind;
    const auto data = LocateSampleData(input);
    if (!data) return {Kind::NoDataChunk};
    if (!output.Create()) return {Kind::CreateFailed};

    const std::string banner = FormatBanner(header);
    // Space for what the file can deliver, not for what its size field claims:
    // a lying field must not hold disk for bytes that never come.
    const std::uint64_t length = input.Size();
    const std::uint64_t available = length > data->offset ? length - data->offset : 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(data->size, available));
    output.Reserve(banner.size() + kArrayHead.size() + ArrayTextLength(count));
    output.sink().Write(banner);
    std::uint64_t saved = 0;
    {
        ShownProgress shown(progress, data->size);
        output.sink().Write(kArrayHead);
        saved = WriteArrayEntries(input, data->size, output.sink(), progress);
        output.Commit();
    }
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
