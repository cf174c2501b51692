#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/header/sound.h"

namespace quendrel {

// The parts of a firmware header written with --far: each sound as
// assembler data in a section of its own, which the AVR linkers of Debian
// 12 and 13 alike place among the code, after the data that must stay in
// the first 64 KiB; and its descriptor, a struct quendrel_sound_far, in
// .progmem.data, where pgm_read_byte reaches. Assembler, because C cannot
// give an array of more than 32,767 bytes nor a far address as a static
// initialiser, and C++ would initialise that address at run time, moving
// the descriptor into RAM.
//
// Every block is in a comdat group and under .ifndef, so that a header
// included in several files defines each sound once: a group of each file
// is kept by the linker, or one block of them all where LTO joins the
// files' assembler.

// The definition of struct quendrel_sound_far, once in a program.
std::string FarSoundType();

// Before a sound's bytes: the C declarations of its descriptor, then the
// assembler statement up to the array's label. `align` 0 for none.
std::string FarArrayHead(const Sound& sound, std::uint32_t align);

// After its bytes: the array's end, its descriptor, the statement's end.
std::string FarArrayTail(const Sound& sound);

// The table `name` of every sound's descriptor, and its count.
std::string FarTable(const std::string& name, std::span<const Sound> sounds);

}  // namespace quendrel
