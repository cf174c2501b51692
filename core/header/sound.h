#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/wave/sample_loop.h"
#include "core/wave/wave_format.h"
#include "core/wave/wave_header.h"

namespace quendrel {

// One array of a header: its name, where its bytes come from and what they are.
struct Sound {
    std::string name;             // the array's C identifier
    std::string fileName;         // the input's file name, UTF-8, for comments
    WaveHeader header{};          // the input's first 44 bytes: the classic banner
    WaveFormat format;            // the input's "fmt " chunk: firmware constants
    std::uint64_t dataLength = 0;  // sample bytes the input holds
    std::uint64_t length = 0;      // bytes in the array: the samples, or the whole file
    std::string origin;            // for converted samples, what they were: "converted from 44100 Hz, ..."
    // For block codecs (IMA ADPCM, QOA): the frames a block decodes to and
    // the sound's true frames, which its padded last block hides. Without
    // them a frame is a block of format.blockAlign bytes.
    std::uint32_t framesPerBlock = 1;
    std::optional<std::uint64_t> frames;
    // The first loop of the input's "smpl" chunk, in the array's frames, when
    // it has one that fits the sound.
    std::optional<SampleLoop> loop;
};

// The frames a player plays of the sound.
inline std::uint64_t FramesOf(const Sound& sound) {
    if (sound.frames) return *sound.frames;
    return sound.format.blockAlign == 0 ? 0 : sound.dataLength / sound.format.blockAlign;
}

}  // namespace quendrel
