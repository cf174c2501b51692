#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "convert/conversion_request.h"
#include "convert/spool_file.h"
#include "core/header/sound.h"

namespace quendrel {

// A sound decoded and converted to what the firmware plays.
struct ConvertedSound {
    std::optional<Sound> sound;  // the converted format; name and fileName left for the caller
    std::unique_ptr<SpoolFile> samples;   // the array's bytes, closed: open its path to read them
    std::string problem;                  // when there is no sound: why, in words
    std::uint64_t clipped = 0;            // samples held at the format's limits
};

// Decodes `file` with libsndfile, mixes it down to mono (the mean of its
// channels) or doubles a mono sound as asked, resamples it with libsoxr, and
// writes it in the asked sample format, with TPDF dither where the bit depth
// is reduced unless the request says otherwise. What the request does not
// give stays as the file has it. Streams in blocks: memory stays flat however
// long the sound.
ConvertedSound ConvertSound(const std::filesystem::path& file, const ConversionRequest& request);

}  // namespace quendrel
