# libsndfile (with its codecs) and libsoxr for the web build: static
# libraries that `scripts/build-audio wasm32` builds with Emscripten, once per
# machine, into a cache outside the build folders, and that the engine links
# (a page loads no libraries at run time). The cache's web-audio.cmake names
# them, in link order, as QuendrelWebAudio::libraries. Sets
# QUENDREL_AUDIO_FOUND, and with it QUENDREL_AUDIO_LINKED and
# QUENDREL_AUDIO_LIBRARIES.
if(DEFINED ENV{QUENDREL_WEB_AUDIO_CACHE})
  set(web_audio_cache "$ENV{QUENDREL_WEB_AUDIO_CACHE}")
else()
  set(web_audio_cache "$ENV{HOME}/.cache/quendrel/web-audio")
endif()
set(QUENDREL_WEB_AUDIO_DIR "${web_audio_cache}" CACHE PATH
    "libsndfile and libsoxr built with Emscripten (scripts/build-audio wasm32)")

set(QUENDREL_AUDIO_FOUND FALSE)
set(web_audio_stamp "${QUENDREL_WEB_AUDIO_DIR}/sources.txt")
# A rebuild of the libraries (a new source version) configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${web_audio_stamp}")
if(EXISTS "${web_audio_stamp}" AND EXISTS "${QUENDREL_WEB_AUDIO_DIR}/web-audio.cmake")
  include("${QUENDREL_WEB_AUDIO_DIR}/web-audio.cmake")
  set(QUENDREL_AUDIO_FOUND TRUE)
  set(QUENDREL_AUDIO_LINKED TRUE)
  set(QUENDREL_AUDIO_LIBRARIES QuendrelWebAudio::libraries)
  file(STRINGS "${web_audio_stamp}" web_audio_sources)
  list(JOIN web_audio_sources ", " web_audio_sources)
  message(STATUS "libsndfile and libsoxr for the web: ${web_audio_sources}")
else()
  message(STATUS "No libsndfile and libsoxr built for the web in ${QUENDREL_WEB_AUDIO_DIR}: the engine and "
                 "quendrel-cli.js are built without conversion (scripts/build-audio wasm32 builds them; "
                 "QUENDREL_WEB_AUDIO_CACHE puts them elsewhere)")
endif()
