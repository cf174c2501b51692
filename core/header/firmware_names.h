#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel {

// Every name a firmware header puts into a program: the header is written
// from these and the check for names that clash reads them, so a constant
// added here is seen by both.

// The constants of one sound, NAME_SAMPLE_RATE ... NAME_LENGTH, in the order
// the header defines them. Only a sound with a loop defines the two loop
// constants, but every sound claims their names: whether two names clash
// must not depend on what the files hold.
enum class SoundConstant {
    SampleRate, Channels, BitsPerSample, BlockAlign, FramesPerBlock, Format, Frames, LoopFirst, LoopEnd, Length
};
inline constexpr std::array kSoundConstants = {
    SoundConstant::SampleRate,     SoundConstant::Channels,  SoundConstant::BitsPerSample,
    SoundConstant::BlockAlign,     SoundConstant::FramesPerBlock,
    SoundConstant::Format,         SoundConstant::Frames,    SoundConstant::LoopFirst,
    SoundConstant::LoopEnd,        SoundConstant::Length,
};

// "CHIME_SAMPLE_RATE" for the sound "chime".
std::string ConstantName(std::string_view sound, SoundConstant constant);

// "chime_len": the length variable beside the array.
std::string LengthVariableName(std::string_view sound);

// "chime_sound": the descriptor after the array, a struct quendrel_sound_v2.
std::string DescriptorName(std::string_view sound);

// "sounds_count": the entry count beside the table.
std::string TableCountName(std::string_view table);

// Every name a sound defines: its array, its length variable, its
// descriptor, its constants. A header of whole files has no descriptors, but
// every sound claims the name, as it claims the loop constants: sounds that
// go together must not start to clash when --whole-file is dropped.
std::vector<std::string> NamesOfSound(std::string_view sound);

// Every name a table defines: the table and its count.
std::vector<std::string> NamesOfTable(std::string_view table);

}  // namespace quendrel
