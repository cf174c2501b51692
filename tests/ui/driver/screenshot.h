#pragma once

#include <string>

namespace ui {

// Saves what the X display shows as `folder`/`name`.png (ImageMagick's import,
// a Linux program Wine starts for us). Does nothing when `folder` is empty.
void Screenshot(const std::string& folder, const std::string& name);

}  // namespace ui
