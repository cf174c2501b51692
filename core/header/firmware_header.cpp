#include "core/header/firmware_header.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/header/c_identifier.h"
#include "core/header/descriptor_type.h"
#include "core/header/far_sound_text.h"
#include "core/header/header_line.h"
#include "core/header/firmware_names.h"

namespace quendrel {
namespace {

static_assert(kFormatQoa == 0x514F, "QUENDREL_FORMAT_QOA is written as 0x514Fu");

// The comment `what`, then GCC's warning on long strings off until the
// header's end: such a header is made of them.
std::string LongStringsAllowed(const std::string& what) {
    return kHeaderEol + HeaderLine("/* " + what + " */") + HeaderLine("#if defined(__GNUC__)") +
           HeaderLine("#pragma GCC diagnostic push") +
           HeaderLine("#pragma GCC diagnostic ignored \"-Woverlength-strings\"") + HeaderLine("#endif");
}

std::string Define(const std::string& macro, std::uint64_t value) {
    return HeaderLine("#define " + macro + " " + std::to_string(value) + "u");
}

// "0.500 s", from whole milliseconds: no floating point, no locale.
std::string Duration(std::uint64_t frames, std::uint32_t rate) {
    if (rate == 0) return "unknown duration";
    const std::uint64_t milliseconds = (frames * 1000 + rate / 2) / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03u s", static_cast<unsigned long long>(milliseconds / 1000),
                  static_cast<unsigned>(milliseconds % 1000));
    return text;
}

// Nothing for a constant the sound does not define.
std::optional<std::uint64_t> ConstantValue(const Sound& sound, SoundConstant constant) {
    switch (constant) {
        case SoundConstant::SampleRate: return sound.format.sampleRate;
        case SoundConstant::Channels: return sound.format.channels;
        case SoundConstant::BitsPerSample: return sound.format.bitsPerSample;
        case SoundConstant::BlockAlign: return sound.format.blockAlign;
        case SoundConstant::FramesPerBlock: return sound.framesPerBlock;
        case SoundConstant::Format: return sound.format.encoding;
        case SoundConstant::Frames: return FramesOf(sound);
        case SoundConstant::LoopFirst: return sound.loop ? std::optional(sound.loop->first) : std::nullopt;
        case SoundConstant::LoopEnd: return sound.loop ? std::optional(sound.loop->end) : std::nullopt;
        case SoundConstant::Length: return sound.length;
    }
    return std::nullopt;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The array's dimension: a string literal keeps its closing NUL, which C++
// requires room for (and newer C compilers warn about when there is none).
std::string Dimension(const Sound& sound, bool literal) {
    if (sound.length == 0) return "1";  // no array may be empty
    const std::string length = ConstantName(sound.name, SoundConstant::Length);
    return literal ? length + " + 1" : length;
}

// What --attribute puts after a declarator: the arrays, their descriptors
// and the table all go where it says (a sound board's table costs no RAM).
std::string Attribute(const HeaderFormat& format) {
    return format.attribute.empty() ? std::string() : " " + format.attribute;
}

// A struct quendrel_sound_v2's initialiser for `sound`, from the sound's
// constants: the descriptor's and the table entry's, which C requires to be
// constant expressions (another static object is not one).
std::string SoundFields(const Sound& sound) {
    const auto name = [&sound](SoundConstant constant) { return ConstantName(sound.name, constant); };
    return "{" + sound.name + ", " + name(SoundConstant::Length) + ", " + name(SoundConstant::SampleRate) + ", " +
           name(SoundConstant::Frames) + ", " + name(SoundConstant::FramesPerBlock) + ", " +
           name(SoundConstant::Channels) + ", " + name(SoundConstant::BitsPerSample) + ", " +
           name(SoundConstant::Format) + ", " + name(SoundConstant::BlockAlign) + "}";
}

// Several headers with descriptors or tables may meet in one file; the type
// once. Its name changes with its layout: the earlier layout was struct
// quendrel_sound, and a program whose files were written by different
// versions must not take one layout for the other (in C++ two definitions
// under one name would meet without a word).
std::string SoundType() { return DescriptorType("QUENDREL_SOUND_V2_TYPE", "quendrel_sound_v2", "const uint8_t *data"); }

std::string LengthVariableDefinition(const Sound& sound) {
    return "static const uint32_t " + LengthVariableName(sound.name) +
           " QUENDREL_UNUSED = " + ConstantName(sound.name, SoundConstant::Length) + ";";
}

// A whole file's array is the file, not a sound a player could start from
// its fields: it has no descriptor.
bool HasDescriptors(const HeaderFormat& format) { return !format.wholeFile; }

}  // namespace

std::string CommentText(std::string_view text) {
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && c != '*' && c != '/' && c != '\\' && c != '?') {
            safe += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            safe += escaped;
        }
    }
    return safe;
}

std::string IncludeGuard(std::span<const Sound> sounds, const std::string& table) {
    std::string guard = "QUENDREL";
    for (const Sound& sound : sounds) guard.append("_").append(UpperCase(sound.name));
    if (!table.empty()) guard.append("_").append(UpperCase(table));
    return guard.append("_H");
}

std::string FirmwareHeader::Head(std::span<const Sound> sounds) const {
    const std::string guard = IncludeGuard(sounds, format_.table);
    std::string head =
        HeaderLine("/* Sound data for firmware, written by quendrel-cli: edit the sounds, not this file. */");
    head += HeaderLine("#ifndef " + guard) + HeaderLine("#define " + guard) + kHeaderEol;
    head += HeaderLine("#include <stdint.h>") + kHeaderEol;
    head += HeaderLine("#ifndef QUENDREL_UNUSED") + HeaderLine("#if defined(__GNUC__)") +
            HeaderLine("#define QUENDREL_UNUSED __attribute__((unused))") + HeaderLine("#else") +
            HeaderLine("#define QUENDREL_UNUSED") + HeaderLine("#endif") + HeaderLine("#endif");
    if (std::any_of(sounds.begin(), sounds.end(),
                    [](const Sound& sound) { return sound.format.encoding == kFormatQoa; })) {
        // QOA has no WAVE format tag: _FORMAT holds this one, which no
        // registered tag has. A QOA decoder's header may define it too.
        head += kHeaderEol;
        head += HeaderLine("#ifndef QUENDREL_FORMAT_QOA") + HeaderLine("#define QUENDREL_FORMAT_QOA 0x514Fu") +
                HeaderLine("#endif");
    }
    if (format_.align != 0 && !format_.far) {
        // Alignment has a spelling in GNU C, C11 and C++11: the one the
        // compiler has, at the start of the declaration where all three allow it.
        head += HeaderLine("#ifndef QUENDREL_ALIGNED") + HeaderLine("#if defined(__GNUC__)") +
                HeaderLine("#define QUENDREL_ALIGNED(n) __attribute__((aligned(n)))") +
                HeaderLine("#elif defined(__cplusplus) && __cplusplus >= 201103L") +
                HeaderLine("#define QUENDREL_ALIGNED(n) alignas(n)") +
                HeaderLine("#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L") +
                HeaderLine("#define QUENDREL_ALIGNED(n) _Alignas(n)") + HeaderLine("#else") +
                HeaderLine("#error \"the arrays of this header need an alignment this compiler cannot be asked for\"") +
                HeaderLine("#endif") + HeaderLine("#endif");
    }
    if (format_.far) {
        // pgm_read_byte_far reads these sounds; a chip without ELPM has no
        // flash beyond 64 KiB to put them in.
        head += kHeaderEol;
        head += HeaderLine("#if !defined(__AVR_HAVE_ELPM__)") +
                HeaderLine("#error \"these sounds were written with quendrel-cli --far, for AVR chips with more than "
                           "64 KiB of flash (ATmega1280, ATmega2560)\"") +
                HeaderLine("#endif") +
                // A player that reads through the program's own QUENDREL_READ_BYTE
                // takes 16-bit addresses, and would play the descriptors as noise.
                HeaderLine("#if defined(QUENDREL_AVR_PLAYER__INCLUDED) && !defined(QUENDREL_PLAYER_FAR)") +
                HeaderLine("#error \"these sounds were written with quendrel-cli --far, which the AVR player reads "
                           "only with its own QUENDREL_READ_BYTE: define none\"") +
                HeaderLine("#endif") + kHeaderEol + FarSoundType();
        head += LongStringsAllowed(
            "Each sound is assembler data in flash, as long as it is, read through its descriptor.");
    } else if (HasDescriptors(format_) || !format_.table.empty()) {
        // Before the first sound: each sound's descriptor follows its array.
        head += kHeaderEol + SoundType();
    }
    if (format_.literal) {
        // Long literals are the point: they compile far faster than lists.
        head += LongStringsAllowed(
            "Each array holds its sound as a string literal, and one byte more for its closing NUL.");
    }
    return head;
}

std::string FirmwareHeader::ArrayHead(const Sound& sound) const {
    const WaveFormat& f = sound.format;
    const std::uint64_t frames = FramesOf(sound);
    std::string comment = "/* " + sound.name + ": " + CommentText(sound.fileName) + ", " +
                          std::to_string(f.sampleRate) + " Hz, " + Plural(f.channels, "channel", "channels") + ", " +
                          Plural(f.bitsPerSample, "bit", "bits") + ", " + CommentText(EncodingName(f.encoding)) + ", " +
                          Plural(frames, "frame", "frames") + ", " + Duration(frames, f.sampleRate);
    if (sound.framesPerBlock > 1) {
        comment += "; blocks of " + Plural(f.blockAlign, "byte", "bytes") + ", " +
                   Plural(sound.framesPerBlock, "frame", "frames") + " each";
    }
    if (format_.wholeFile) comment += "; the array holds the whole file";
    if (!sound.origin.empty()) comment.append("; ").append(CommentText(sound.origin));
    std::string head = kHeaderEol;
    head += HeaderLine(comment + " */");
    for (const SoundConstant constant : kSoundConstants) {
        if (const auto value = ConstantValue(sound, constant)) head += Define(ConstantName(sound.name, constant), *value);
    }
    if (format_.far) {
        head += HeaderLine(LengthVariableDefinition(sound));
        return head + FarArrayHead(sound, format_.align);
    }
    std::string declaration;
    if (format_.align != 0) declaration = "QUENDREL_ALIGNED(" + std::to_string(format_.align) + ") ";
    declaration += "static const uint8_t " + sound.name + "[" + Dimension(sound, format_.literal) + "] QUENDREL_UNUSED";
    head += HeaderLine(declaration + Attribute(format_) + " = {");
    if (sound.length == 0) {
        head += HeaderLine("    0");
    } else if (format_.literal) {
        head += HeaderLine("    \"\\");  // the literal's lines follow, each ended by a backslash
    }
    return head;
}

std::string FirmwareHeader::ArrayTail(const Sound& sound) const {
    if (format_.far) return FarArrayTail(sound);
    std::string tail = format_.literal && sound.length != 0 ? HeaderLine("\"") : std::string();
    tail += HeaderLine("};") + HeaderLine(LengthVariableDefinition(sound));
    if (HasDescriptors(format_)) {
        tail += HeaderLine("static const struct quendrel_sound_v2 " + DescriptorName(sound.name) + " QUENDREL_UNUSED" +
                           Attribute(format_) + " = " + SoundFields(sound) + ";");
    }
    return tail;
}

std::string FirmwareHeader::Tail(std::span<const Sound> sounds) const {
    std::string tail;
    if (!format_.table.empty()) {
        tail += kHeaderEol;
        if (format_.far) {
            tail += FarTable(format_.table, sounds);
        } else {
            tail += HeaderLine("static const struct quendrel_sound_v2 " + format_.table + "[] QUENDREL_UNUSED" +
                               Attribute(format_) + " = {");
            for (const Sound& sound : sounds) tail += HeaderLine("    " + SoundFields(sound) + ",");
            tail += HeaderLine("};");
        }
        tail += HeaderLine("static const uint32_t " + TableCountName(format_.table) + " QUENDREL_UNUSED = " +
                           std::to_string(sounds.size()) + "u;");
    }
    if (format_.literal || format_.far) {
        tail += kHeaderEol;
        tail += HeaderLine("#if defined(__GNUC__)") + HeaderLine("#pragma GCC diagnostic pop") + HeaderLine("#endif");
    }
    tail += kHeaderEol;
    tail += HeaderLine("#endif /* " + IncludeGuard(sounds, format_.table) + " */");
    return tail;
}

}  // namespace quendrel
