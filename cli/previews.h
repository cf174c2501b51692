#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/header/sound.h"

namespace quendrel::cli {

// A preview, made before its header is written and written after it.
struct PreviewFile {
    std::filesystem::path path;
    std::string bytes;  // the whole WAV file
};

// Where a sound's samples are: its data chunk's bytes, also under
// --whole-file, in the input or in a converted sound's spool.
struct StoredSamplesAt {
    std::filesystem::path file;
    std::uint64_t offset = 0;
};

// The previews `line` asks for of the one FILE of a header (--preview: the
// 16-bit samples a decoder on the chip gets; --preview-avr: the AVR player's
// 8-bit output at its rate). Nothing when one cannot be made, after saying
// why on `errors`, "quendrel-cli: FILE: --preview...: reason".
std::optional<std::vector<PreviewFile>> MakePreviews(const CommandLine& line, const std::filesystem::path& file,
                                                     const Sound& sound, const StoredSamplesAt& samples,
                                                     std::FILE* errors);

// Writes each preview whole or leaves what was there; reports each that
// cannot be written. True when every one was.
bool WritePreviews(const std::vector<PreviewFile>& previews, std::FILE* errors);

}  // namespace quendrel::cli
