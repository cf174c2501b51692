#pragma once

#include <string>

namespace quendrel {

// The C definition of a sound's descriptor type, `struct NAME`, guarded by
// `guard` so that several headers may bring it into one file: the sound's
// address as `dataField` declares it, then its length and format, as the
// players read them.
std::string DescriptorType(const std::string& guard, const std::string& name, const std::string& dataField);

}  // namespace quendrel
