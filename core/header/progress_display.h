#pragma once

#include <cstdint>

namespace quendrel {

// What the export asks of whoever shows its progress (the dialog's label and
// bar, or a terminal). Show comes once the output exists and its banner is
// written; then one Step per 5000 exported bytes; Hide on every path once Show
// was called, errors included.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void Show(std::uint32_t bytesToExport) = 0;
    virtual void Step() = 0;
    virtual void Hide() = 0;
};

inline constexpr std::uint32_t kBytesPerProgressStep = 5000;

}  // namespace quendrel
