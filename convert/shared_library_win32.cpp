#include "convert/shared_library.h"

#include <windows.h>

#include <stdexcept>

#include "core/files/file_error.h"

namespace quendrel {

SharedLibrary::SharedLibrary(const char* name) : name_(name), handle_(nullptr) {
    const std::wstring wide(name_.begin(), name_.end());  // our libraries' names are ASCII
    // The program's folder, then Windows' own folder, for the library and
    // for the system libraries it imports (SHLWAPI, which not every Windows
    // keeps among the libraries it always knows): never the current folder
    // or PATH, where anybody may put a DLL of that name. Windows' folder
    // takes only what an administrator puts there.
    HMODULE module =
        LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        const SystemError error = SystemError::Last();
        throw std::runtime_error("cannot load " + name_ + " from the program's folder: " + error.Reason(name_));
    }
    handle_ = reinterpret_cast<void*>(module);
}

void* SharedLibrary::Symbol(const char* symbol) const {
    FARPROC found = GetProcAddress(reinterpret_cast<HMODULE>(handle_), symbol);
    if (found == nullptr) throw std::runtime_error(name_ + " has no " + symbol);
    return reinterpret_cast<void*>(found);
}

}  // namespace quendrel
