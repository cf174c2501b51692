#pragma once

#include <sndfile.h>
#include <soxr.h>

namespace quendrel {

// libsndfile and libsoxr, loaded when a conversion first needs them: every
// run of the CLI that converts nothing would otherwise load a dozen codecs'
// libraries (FLAC, Vorbis, Opus, MP3, OpenMP), which takes longer than
// exporting a short sound. Each raises std::runtime_error, naming the library
// and why, when it cannot be loaded. The web build links them instead
// (audio_libraries_linked.cpp): a page loads no libraries.

// The functions the conversion uses, as X(member, library's symbol): the one
// list that the structs below, the loader and the linked build all read.
#ifdef _WIN32
#define QUENDREL_SNDFILE_OPEN(X) X(open, sf_wchar_open)  // paths there are UTF-16
#else
#define QUENDREL_SNDFILE_OPEN(X) X(open, sf_open)
#endif
#define QUENDREL_SNDFILE_FUNCTIONS(X) \
    QUENDREL_SNDFILE_OPEN(X)          \
    X(close, sf_close)                \
    X(readDouble, sf_readf_double)    \
    X(error, sf_error)                \
    X(strerror, sf_strerror)          \
    X(command, sf_command)
#define QUENDREL_SOXR_FUNCTIONS(X)  \
    X(ioSpec, soxr_io_spec)         \
    X(qualitySpec, soxr_quality_spec) \
    X(runtimeSpec, soxr_runtime_spec) \
    X(create, soxr_create)          \
    X(process, soxr_process)        \
    X(destroy, soxr_delete)

#define QUENDREL_AUDIO_FUNCTION_MEMBER(member, symbol) decltype(&symbol) member;

struct Sndfile {
    QUENDREL_SNDFILE_FUNCTIONS(QUENDREL_AUDIO_FUNCTION_MEMBER)
};
const Sndfile& LoadedSndfile();

struct Soxr {
    QUENDREL_SOXR_FUNCTIONS(QUENDREL_AUDIO_FUNCTION_MEMBER)
};
const Soxr& LoadedSoxr();

#undef QUENDREL_AUDIO_FUNCTION_MEMBER

}  // namespace quendrel
