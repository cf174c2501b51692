#pragma once

#include <cstdint>
#include <string>

namespace quendrel {

// What kind of header an export writes.
struct HeaderFormat {
    enum class Style {
        Classic,   // the dialog's: banner, <stdio.h>, one unsigned char array
        Firmware,  // include guard, <stdint.h>, format constants, lengths
    };
    Style style = Style::Classic;

    // Firmware only.
    std::string attribute;    // put into every array declaration (PROGMEM, DRAM_ATTR, ...)
    std::uint32_t align = 0;  // every array aligned to this many bytes; 0: as the compiler likes
    bool literal = false;     // string literals instead of 0x.. entries
    bool wholeFile = false;   // every byte of the file, not just the samples
    std::string table;        // a table of every sound under this name; empty: none
    bool far = false;         // AVR assembler data anywhere in flash, descriptors near (--far)
};

}  // namespace quendrel
