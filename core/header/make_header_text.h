#pragma once

#include <memory>

#include "core/header/header_format.h"
#include "core/header/header_text.h"

namespace quendrel {

// The text of the header `format` describes: the dialog's or the firmware's.
std::unique_ptr<HeaderText> MakeHeaderText(const HeaderFormat& format);

}  // namespace quendrel
