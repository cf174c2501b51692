#include "convert/audio_libraries.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace quendrel {
namespace {

// The libraries stay loaded for the life of the process, as linked ones would.
class Library {
public:
    explicit Library(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load ") + soname + ": " + dlerror());
    }
    template <typename Function>
    void Find(Function& function, const char* name) const {
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string(soname_) + " has no " + name);
        function = reinterpret_cast<Function>(symbol);
    }

private:
    const char* soname_;
    void* handle_;
};

}  // namespace

const Sndfile& LoadedSndfile() {
    static const Sndfile sndfile = [] {
        const Library library("libsndfile.so.1");
        Sndfile loaded{};
        library.Find(loaded.open, "sf_open");
        library.Find(loaded.close, "sf_close");
        library.Find(loaded.readDouble, "sf_readf_double");
        library.Find(loaded.error, "sf_error");
        library.Find(loaded.strerror, "sf_strerror");
        library.Find(loaded.command, "sf_command");
        return loaded;
    }();
    return sndfile;
}

const Soxr& LoadedSoxr() {
    static const Soxr soxr = [] {
        const Library library("libsoxr.so.0");
        Soxr loaded{};
        library.Find(loaded.ioSpec, "soxr_io_spec");
        library.Find(loaded.qualitySpec, "soxr_quality_spec");
        library.Find(loaded.runtimeSpec, "soxr_runtime_spec");
        library.Find(loaded.create, "soxr_create");
        library.Find(loaded.process, "soxr_process");
        library.Find(loaded.destroy, "soxr_delete");
        return loaded;
    }();
    return soxr;
}

}  // namespace quendrel
