#include "core/header/descriptor_type.h"

#include "core/header/header_line.h"

namespace quendrel {

std::string DescriptorType(const std::string& guard, const std::string& name, const std::string& dataField) {
    std::string text;
    for (const std::string& line :
         {"#ifndef " + guard, "#define " + guard, "struct " + name + " {", "    " + dataField + ";",
          std::string("    uint32_t length;"), std::string("    uint32_t sample_rate;"), std::string("    uint32_t frames;"),
          std::string("    uint32_t frames_per_block;"), std::string("    uint16_t channels;"),
          std::string("    uint16_t bits_per_sample;"), std::string("    uint16_t format;"),
          std::string("    uint16_t block_align;"), std::string("};"), std::string("#endif")}) {
        text += HeaderLine(line);
    }
    return text;
}

}  // namespace quendrel
