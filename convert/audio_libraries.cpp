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

#define QUENDREL_FIND_FUNCTION(member, symbol) library.Find(loaded.member, #symbol);

namespace quendrel {

const Sndfile& LoadedSndfile() {
    static const Sndfile sndfile = [] {
        const SharedLibrary library(QUENDREL_SNDFILE_LIBRARY);
        Sndfile loaded{};
        QUENDREL_SNDFILE_FUNCTIONS(QUENDREL_FIND_FUNCTION)
        return loaded;
    }();
    return sndfile;
}

const Soxr& LoadedSoxr() {
    static const Soxr soxr = [] {
        const SharedLibrary library(QUENDREL_SOXR_LIBRARY);
        Soxr loaded{};
        QUENDREL_SOXR_FUNCTIONS(QUENDREL_FIND_FUNCTION)
        return loaded;
    }();
    return soxr;
}

}  // namespace quendrel
