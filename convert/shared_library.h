#pragma once

#include <string>

namespace quendrel {

// A shared library loaded when first needed, which stays loaded for the life
// of the process, as a linked one would.
class SharedLibrary {
public:
    // Loads the library of that file name; raises std::runtime_error naming
    // it and why it could not be loaded. On Windows from the program's own
    // folder (or Windows' own): never from the current folder or PATH, where
    // anybody may have put a library of that name.
    explicit SharedLibrary(const char* name);

    // Sets `function` to the library's function `symbol`; raises
    // std::runtime_error when the library has none of that name.
    template <typename Function>
    void Find(Function& function, const char* symbol) const {
        function = reinterpret_cast<Function>(Symbol(symbol));
    }

private:
    void* Symbol(const char* symbol) const;

    std::string name_;
    void* handle_;
};

}  // namespace quendrel
