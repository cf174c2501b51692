#include "core/header/far_sound_text.h"

#include <algorithm>

#include "core/header/descriptor_type.h"
#include "core/header/header_line.h"
#include "core/header/firmware_names.h"

namespace quendrel {
namespace {

// One line of assembler inside the statement's string.
std::string Statement(const std::string& text) { return HeaderLine("\"" + text + "\\n\""); }

// The array's symbol in assembler: its own, not the sound's name, which C
// never sees as an object here (a 16-bit pointer cannot hold its address)
// and which may be a register's name there (r1).
std::string DataSymbol(const Sound& sound) { return "quendrel_far__" + sound.name; }

// The descriptor's bytes: the fields of struct quendrel_sound_far in order,
// data the array's address, all its bits.
std::string DescriptorData(const Sound& sound) {
    const WaveFormat& f = sound.format;
    return Statement(".long " + DataSymbol(sound) + ", " + std::to_string(sound.length) + ", " +
                     std::to_string(f.sampleRate) + ", " + std::to_string(FramesOf(sound)) + ", " +
                     std::to_string(sound.framesPerBlock)) +
           Statement(".short " + std::to_string(f.channels) + ", " + std::to_string(f.bitsPerSample) + ", " +
                     std::to_string(f.encoding) + ", " + std::to_string(f.blockAlign));
}

// 4 x 5 + 2 x 4: AVR aligns nothing.
constexpr std::size_t kDescriptorBytes = 28;

// Enters the section `name` of the comdat group `group`, as it stands in a C string.
std::string SectionDirective(const std::string& name, const std::string& group) {
    return ".pushsection " + name + ",\\\"aG\\\",@progbits," + group + ",comdat";
}

// The start of a global object's definition in assembler.
std::string Object(const std::string& name) {
    return Statement(".global " + name) + Statement(".type " + name + ", @object");
}

// A statement defining `name`, `bytes` long, from the assembler lines
// `data`, in .progmem.data (the first 64 KiB), in the comdat group `group`:
// a descriptor, or the table of them.
std::string NearObject(const std::string& name, const std::string& group, const std::string& data,
                       std::size_t bytes) {
    return HeaderLine("__asm__(") + Statement(".ifndef " + name) +
           Statement(SectionDirective(".progmem.data.quendrel_far." + name, group)) + Object(name) +
           Statement(name + ":") + data + Statement(".size " + name + ", " + std::to_string(bytes)) +
           Statement(".popsection") + Statement(".endif") + HeaderLine(");");
}

std::string NearDeclaration(const std::string& declarator) {
    return HeaderLine("extern const struct quendrel_sound_far " + declarator + " __attribute__((__progmem__));");
}

}  // namespace

std::string FarSoundType() { return DescriptorType("QUENDREL_SOUND_FAR_TYPE", "quendrel_sound_far", "uint32_t data"); }

std::string FarArrayHead(const Sound& sound, std::uint32_t align) {
    const std::string descriptor = DescriptorName(sound.name);
    std::string head = NearDeclaration(descriptor);
    // Each statement of the sound's bytes opens its section, and closes it,
    // through these: a long sound takes several.
    std::string open = ".ifndef " + descriptor + "\\n" + SectionDirective(".text.quendrel_far." + sound.name,
                                                                           DataSymbol(sound)) + "\\n";
    head += HeaderLine("#define QUENDREL_FAR__OPEN \"" + open + "\"");
    head += HeaderLine("#define QUENDREL_FAR__CLOSE \".popsection\\n.endif\\n\"");
    head += HeaderLine("__asm__(QUENDREL_FAR__OPEN");
    // Code may follow in flash, and AVR instructions lie on even addresses:
    // the sound starts and ends on one.
    head += Statement(".balign " + std::to_string(std::max<std::uint32_t>(align, 2)));
    head += Object(DataSymbol(sound));
    head += Statement(DataSymbol(sound) + ":");
    return head;
}

std::string FarArrayTail(const Sound& sound) {
    const std::string descriptor = DescriptorName(sound.name);
    std::string tail = Statement(".size " + DataSymbol(sound) + ", " + std::to_string(sound.length));
    tail += Statement(".balign 2");
    tail += HeaderLine("QUENDREL_FAR__CLOSE);");
    tail += NearObject(descriptor, DataSymbol(sound), DescriptorData(sound), kDescriptorBytes);
    tail += HeaderLine("#undef QUENDREL_FAR__OPEN") + HeaderLine("#undef QUENDREL_FAR__CLOSE");
    return tail;
}

std::string FarTable(const std::string& name, std::span<const Sound> sounds) {
    std::string descriptors;
    for (const Sound& sound : sounds) descriptors += DescriptorData(sound);
    return NearDeclaration(name + "[" + std::to_string(sounds.size()) + "]") +
           NearObject(name, name, descriptors, kDescriptorBytes * sounds.size());
}

}  // namespace quendrel
