#include "convert/audio_libraries.h"

#include "convert/shared_library.h"

// The libraries' file names, which the build knows: the Linux sonames, or the
// DLLs that ship beside the Windows program.
#ifndef QUENDREL_SNDFILE_LIBRARY
#error "QUENDREL_SNDFILE_LIBRARY names libsndfile's file"
#endif
#ifndef QUENDREL_SOXR_LIBRARY
#error "QUENDREL_SOXR_LIBRARY names libsoxr's file"
#endif

namespace quendrel {

const Sndfile& LoadedSndfile() {
    static const Sndfile sndfile = [] {
        const SharedLibrary library(QUENDREL_SNDFILE_LIBRARY);
        Sndfile loaded{};
#ifdef _WIN32
        library.Find(loaded.open, "sf_wchar_open");
#else
        library.Find(loaded.open, "sf_open");
#endif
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
        const SharedLibrary library(QUENDREL_SOXR_LIBRARY);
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
