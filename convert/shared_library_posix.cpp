/*
 * Loads a library with dlopen and finds its symbols, turning failures of either step into
 * exceptions.
 */
#include "convert/shared_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace quendrel {

// RTLD_NOW makes unresolved symbols fail here, not at a later call.
SharedLibrary::SharedLibrary(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + name_ + ": " + dlerror());
}

void* SharedLibrary::Symbol(const char* symbol) const {
    void* found = dlsym(handle_, symbol);
    if (found == nullptr) throw std::runtime_error(name_ + " has no " + symbol);
    return found;
}

}  // namespace quendrel
