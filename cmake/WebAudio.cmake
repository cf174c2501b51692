# libsndfile (with its codecs) and libsoxr for the web build: static
# libraries that scripts/build-web-audio builds with Emscripten, once per
# machine, into a cache outside the build folders, and that the engine links
# (a page loads no libraries at run time). Sets QUENDREL_AUDIO_FOUND, and with
# it QUENDREL_AUDIO_INCLUDE_DIRS, QUENDREL_AUDIO_LIBRARIES (the archives) and
# QUENDREL_AUDIO_LINKED.
if(DEFINED ENV{QUENDREL_WEB_AUDIO_CACHE})
  set(web_audio_cache "$ENV{QUENDREL_WEB_AUDIO_CACHE}")
else()
  set(web_audio_cache "$ENV{HOME}/.cache/quendrel/web-audio")
endif()
set(QUENDREL_WEB_AUDIO_DIR "${web_audio_cache}" CACHE PATH
    "libsndfile and libsoxr built with Emscripten (scripts/build-web-audio)")

set(QUENDREL_AUDIO_FOUND FALSE)
file(GLOB web_audio_archives "${QUENDREL_WEB_AUDIO_DIR}/lib/*.a")
# A rebuild of the libraries configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUENDREL_WEB_AUDIO_DIR}/lib/libsndfile.a")
if(EXISTS "${QUENDREL_WEB_AUDIO_DIR}/lib/libsndfile.a" AND EXISTS "${QUENDREL_WEB_AUDIO_DIR}/lib/libsoxr.a"
   AND EXISTS "${QUENDREL_WEB_AUDIO_DIR}/include/sndfile.h" AND EXISTS "${QUENDREL_WEB_AUDIO_DIR}/include/soxr.h")
  set(QUENDREL_AUDIO_FOUND TRUE)
  set(QUENDREL_AUDIO_LINKED TRUE)
  set(QUENDREL_AUDIO_INCLUDE_DIRS "${QUENDREL_WEB_AUDIO_DIR}/include")
  # libsndfile first, then its codecs and libsoxr: the order a one-pass linker needs.
  list(REMOVE_ITEM web_audio_archives "${QUENDREL_WEB_AUDIO_DIR}/lib/libsndfile.a")
  set(QUENDREL_AUDIO_LIBRARIES "${QUENDREL_WEB_AUDIO_DIR}/lib/libsndfile.a" ${web_audio_archives})
  message(STATUS "libsndfile and libsoxr for the web: ${QUENDREL_WEB_AUDIO_DIR}")
else()
  message(STATUS "No libsndfile and libsoxr built for the web in ${QUENDREL_WEB_AUDIO_DIR}: the engine and "
                 "quendrel-cli are built without conversion (scripts/build-web-audio builds them; "
                 "QUENDREL_WEB_AUDIO_CACHE puts them elsewhere)")
endif()
