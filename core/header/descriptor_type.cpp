/*
 * Writes a struct definition as header text, one HeaderLine per line; only the guard, the struct's
 * name and its first field vary.
 */
#include "core/header/descriptor_type.h"

#include <initializer_list>

#include "core/header/header_line.h"

namespace quendrel {

std::string DescriptorType(const std::string& guard, const std::string& name, const std::string& dataField) {
    std::string text;
    // Field order matters: SoundFields and DescriptorData fill the struct by position, so moving a
    // field here means moving it there.
    for (const std::string& line : std::initializer_list<std::string>{
             "#ifndef " + guard, "#define " + guard, "struct " + name + " {", "    " + dataField + ";",
             "    uint32_t length;", "    uint32_t sample_rate;", "    uint32_t frames;", "    uint32_t frames_per_block;",
             "    uint16_t channels;", "    uint16_t bits_per_sample;", "    uint16_t format;", "    uint16_t block_align;",
             "};", "#endif"}) {
        text += HeaderLine(line);
    }
    return text;
}

}  // namespace quendrel
