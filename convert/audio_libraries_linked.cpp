// libsndfile and libsoxr linked into the program, for builds that load no
// libraries at run time (the web page's engine): the same functions, taken
// from the same list as the loader takes them.

#include "convert/audio_libraries.h"

#define QUENDREL_LINKED_FUNCTION(member, symbol) .member = &symbol,

namespace quendrel {

const Sndfile& LoadedSndfile() {
    static const Sndfile sndfile{QUENDREL_SNDFILE_FUNCTIONS(QUENDREL_LINKED_FUNCTION)};
    return sndfile;
}

const Soxr& LoadedSoxr() {
    static const Soxr soxr{QUENDREL_SOXR_FUNCTIONS(QUENDREL_LINKED_FUNCTION)};
    return soxr;
}

}  // namespace quendrel
