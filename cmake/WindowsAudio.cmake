# libsndfile (with its codecs) and libsoxr for a Windows build: two DLLs that
# scripts/build-audio builds from Debian's sources, once per machine,
# into a cache outside the build folders. Sets QUENDREL_AUDIO_FOUND, and with
# it QUENDREL_AUDIO_INCLUDE_DIRS, QUENDREL_AUDIO_DLLS (their paths),
# QUENDREL_AUDIO_LICENSES (the folder of the libraries' licence texts), and
# QUENDREL_SNDFILE_LIBRARY and QUENDREL_SOXR_LIBRARY (the DLLs' file names).
# The DLLs are copied beside the build's programs, where quendrel-cli.exe
# loads them from.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_audio_architecture x86_64)
else()
  set(windows_audio_architecture i686)
endif()
if(DEFINED ENV{QUENDREL_WINDOWS_AUDIO_CACHE})
  set(windows_audio_cache "$ENV{QUENDREL_WINDOWS_AUDIO_CACHE}")
else()
  set(windows_audio_cache "$ENV{HOME}/.cache/quendrel/windows-audio")
endif()
set(QUENDREL_WINDOWS_AUDIO_DIR "${windows_audio_cache}/${windows_audio_architecture}" CACHE PATH
    "libsndfile and libsoxr built for this Windows architecture (scripts/build-audio)")

set(QUENDREL_AUDIO_FOUND FALSE)
set(windows_audio_stamp "${QUENDREL_WINDOWS_AUDIO_DIR}/sources.txt")
# A rebuild of the libraries (a new source version) configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${windows_audio_stamp}")
file(GLOB sndfile_dll "${QUENDREL_WINDOWS_AUDIO_DIR}/bin/*sndfile*.dll")
file(GLOB soxr_dll "${QUENDREL_WINDOWS_AUDIO_DIR}/bin/*soxr*.dll")
list(LENGTH sndfile_dll sndfile_count)
list(LENGTH soxr_dll soxr_count)
if(EXISTS "${windows_audio_stamp}" AND sndfile_count EQUAL 1 AND soxr_count EQUAL 1
   AND EXISTS "${QUENDREL_WINDOWS_AUDIO_DIR}/include/sndfile.h" AND EXISTS "${QUENDREL_WINDOWS_AUDIO_DIR}/include/soxr.h")
  set(QUENDREL_AUDIO_FOUND TRUE)
  set(QUENDREL_AUDIO_INCLUDE_DIRS "${QUENDREL_WINDOWS_AUDIO_DIR}/include")
  set(QUENDREL_AUDIO_DLLS ${sndfile_dll} ${soxr_dll})
  set(QUENDREL_AUDIO_LICENSES "${QUENDREL_WINDOWS_AUDIO_DIR}/licenses")
  get_filename_component(QUENDREL_SNDFILE_LIBRARY "${sndfile_dll}" NAME)
  get_filename_component(QUENDREL_SOXR_LIBRARY "${soxr_dll}" NAME)
  foreach(dll IN LISTS QUENDREL_AUDIO_DLLS)
    get_filename_component(name "${dll}" NAME)
    configure_file("${dll}" "${PROJECT_BINARY_DIR}/${name}" COPYONLY)
  endforeach()
  file(STRINGS "${windows_audio_stamp}" windows_audio_sources)
  list(JOIN windows_audio_sources ", " windows_audio_sources)
  message(STATUS "libsndfile and libsoxr for ${windows_audio_architecture}: ${windows_audio_sources}")
endif()
