/*
 * Derives each generated name from a sound's or table's name by adding a fixed suffix. The two
 * list functions call the same single-name functions that write the header, so the names checked
 * and the names written cannot drift apart.
 */
#include "core/header/firmware_names.h"

#include "core/header/c_identifier.h"

namespace quendrel {
namespace {

std::string_view Suffix(SoundConstant constant) {
    switch (constant) {
        case SoundConstant::SampleRate: return "_SAMPLE_RATE";
        case SoundConstant::Channels: return "_CHANNELS";
        case SoundConstant::BitsPerSample: return "_BITS_PER_SAMPLE";
        case SoundConstant::BlockAlign: return "_BLOCK_ALIGN";
        case SoundConstant::FramesPerBlock: return "_FRAMES_PER_BLOCK";
        case SoundConstant::Format: return "_FORMAT";
        case SoundConstant::Frames: return "_FRAMES";
        case SoundConstant::LoopFirst: return "_LOOP_FIRST";
        case SoundConstant::LoopEnd: return "_LOOP_END";
        case SoundConstant::Length: return "_LENGTH";
    }
    // With no default above, compilers can warn when a new constant lacks a suffix.
    return {};
}

}  // namespace

std::string ConstantName(std::string_view sound, SoundConstant constant) {
    // Case is lost here: "Chime" and "chime" are different arrays, yet both give CHIME_LENGTH.
    return UpperCase(sound).append(Suffix(constant));
}

std::string LengthVariableName(std::string_view sound) { return std::string(sound) + "_len"; }

std::string DescriptorName(std::string_view sound) { return std::string(sound) + "_sound"; }

std::string TableCountName(std::string_view table) { return std::string(table) + "_count"; }

// Three names plus one per constant, 13 in all. The sound "chime" claims chime_sound, so another
// sound of that name clashes with its descriptor.
std::vector<std::string> NamesOfSound(std::string_view sound) {
    std::vector<std::string> names = {std::string(sound), LengthVariableName(sound), DescriptorName(sound)};
    for (const SoundConstant constant : kSoundConstants) names.push_back(ConstantName(sound, constant));
    return names;
}

std::vector<std::string> NamesOfTable(std::string_view table) { return {std::string(table), TableCountName(table)}; }

}  // namespace quendrel
