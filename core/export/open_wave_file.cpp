/*
 * Reads the fixed-size header at the start of a file and maps the result to an outcome and its
 * message. The path overload settles an empty path and a failed open, then leaves the rest to the
 * source overload.
 */
#include "core/export/open_wave_file.h"

#include <array>

#include "core/export/messages.h"
#include "core/files/input_file.h"

namespace quendrel {

OpenOutcome ReadWaveHeader(const std::filesystem::path& path, WaveHeader& header) {
    if (path.empty()) return OpenOutcome::NothingSelected;
    const auto file = InputFile::Open(path);
    if (!file) return OpenOutcome::OpenFailed;
    return ReadWaveHeader(*file, header);
}

OpenOutcome ReadWaveHeader(ByteSource& source, WaveHeader& header) {
    std::array<unsigned char, kWaveHeaderSize> bytes{};
    const std::size_t delivered = source.Read(bytes);
    // Assigned only after Read has returned, so an exception there leaves the caller's header
    // untouched.
    header = DecodeWaveHeader(bytes);
    // The count is checked too, because a cut-off file can still carry the WAVE marks.
    return delivered == kWaveHeaderSize && IsWave(header) ? OpenOutcome::Opened : OpenOutcome::NotWave;
}

std::string_view OpenOutcomeMessage(OpenOutcome outcome) {
    switch (outcome) {
        case OpenOutcome::OpenFailed: return message::kOpenFailed;
        case OpenOutcome::NotWave: return message::kNotWave;
        case OpenOutcome::Opened: return message::kOpenSuccess;
        case OpenOutcome::NothingSelected: break;
    }
    return {};
}

}  // namespace quendrel
