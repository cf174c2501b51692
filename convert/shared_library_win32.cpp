#include "convert/shared_library.h"

#include <windows.h>

#include <stdexcept>

namespace quendrel {
namespace {

// The system's words for a Win32 error about a file, without the line end
// it adds. Some name the file with a placeholder ("%1 is not a valid Win32
// application"): the file's name goes there. The text is taken without
// inserts, since an argument array would be read for every placeholder the
// text has, and a text may have more than one.
std::string SystemMessage(DWORD error, const std::string& file) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    const std::string placeholder = "%1";
    for (auto at = message.find(placeholder); at != std::string::npos;
         at = message.find(placeholder, at + file.size())) {
        message.replace(at, placeholder.size(), file);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace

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
        const DWORD error = GetLastError();
        throw std::runtime_error("cannot load " + name_ + " from the program's folder: " + SystemMessage(error, name_));
    }
    handle_ = reinterpret_cast<void*>(module);
}

void* SharedLibrary::Symbol(const char* symbol) const {
    FARPROC found = GetProcAddress(reinterpret_cast<HMODULE>(handle_), symbol);
    if (found == nullptr) throw std::runtime_error(name_ + " has no " + symbol);
    return reinterpret_cast<void*>(found);
}

}  // namespace quendrel
