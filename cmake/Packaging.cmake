# Release packages: a Debian package of the CLI from the Linux build, a zip of
# both programs from each Windows build. scripts/package makes them.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # all four numbers, not CPack's three
set(CPACK_PACKAGE_VENDOR "the Quendrel authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn the sample bytes of WAV files into C headers for firmware")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(windows win64)
  else()
    set(windows win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Quendrel)
  set(CPACK_PACKAGE_FILE_NAME Quendrel-${PROJECT_VERSION}-${windows})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME quendrel-cli)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  # The plain man page and share/doc/quendrel stay out: the package has the
  # compressed page, and its documents under its own name (Install.cmake).
  set(CPACK_COMPONENTS_ALL cli cmake debian)
  set(CPACK_DEBIAN_PACKAGE_NAME quendrel-cli)
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
  # Debian's name for the architecture the compiler builds for (amd64,
  # arm64, ...): from its multiarch triplet, else this machine's.
  set(debian_architecture "")
  if(CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT debian_architecture)
    execute_process(COMMAND dpkg --print-architecture
                    OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT debian_architecture)
    message(WARNING "No Debian architecture for this build (dpkg-dev not installed?): the Debian package cannot be made")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
  set(CPACK_DEBIAN_FILE_NAME quendrel-cli_${PROJECT_VERSION}_${debian_architecture}.deb)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quendrel authors <quendrel@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded when converting, so dpkg-shlibdeps cannot see them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsndfile1 (>= 1.1.0), libsoxr0 (>= 0.1.3)")
  # After the summary, which CPack puts first.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "quendrel-cli writes the samples of a WAV file as a C header, so that a sound
can be compiled into a microcontroller program: with --firmware, a header
with an include guard, the format constants of the sound, a static const
uint8_t array and its length, optionally with a section attribute, an
alignment, a string literal that compiles fast, or a table of its
sounds. A CMake package with the function quendrel_add_sounds generates
the headers of a firmware's sounds at build time.")
endif()
include(CPack)
