#pragma once

#include <sndfile.h>
#include <soxr.h>

namespace quendrel {

// libsndfile and libsoxr, loaded when a conversion first needs them: every
// run of the CLI that converts nothing would otherwise load a dozen codecs'
// libraries (FLAC, Vorbis, Opus, MP3, OpenMP), which takes longer than
// exporting a short sound. Each raises std::runtime_error, naming the library
// and why, when it cannot be loaded.
struct Sndfile {
#ifdef _WIN32
    decltype(&sf_wchar_open) open;  // paths there are UTF-16
#else
    decltype(&sf_open) open;
#endif
    decltype(&sf_close) close;
    decltype(&sf_readf_double) readDouble;
    decltype(&sf_error) error;
    decltype(&sf_strerror) strerror;
    decltype(&sf_command) command;
};
const Sndfile& LoadedSndfile();

struct Soxr {
    decltype(&soxr_io_spec) ioSpec;
    decltype(&soxr_quality_spec) qualitySpec;
    decltype(&soxr_runtime_spec) runtimeSpec;
    decltype(&soxr_create) create;
    decltype(&soxr_process) process;
    decltype(&soxr_delete) destroy;
};
const Soxr& LoadedSoxr();

}  // namespace quendrel
