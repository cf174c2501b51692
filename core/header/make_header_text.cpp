/*
 * Picks the header's text class by style: Classic takes nothing else from the format, every other
 * style passes it to FirmwareHeader.
 */
#include "core/header/make_header_text.h"

#include "core/header/classic_header.h"
#include "core/header/firmware_header.h"

namespace quendrel {

std::unique_ptr<HeaderText> MakeHeaderText(const HeaderFormat& format) {
    if (format.style == HeaderFormat::Style::Classic) return std::make_unique<ClassicHeader>();
    return std::make_unique<FirmwareHeader>(format);
}

}  // namespace quendrel
