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
  # The plain man page stays out: the package has the compressed one.
  set(CPACK_COMPONENTS_ALL cli doc cmake debian)
  set(CPACK_DEBIAN_PACKAGE_NAME quendrel-cli)
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_FILE_NAME quendrel-cli_${PROJECT_VERSION}_amd64.deb)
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
alignment, a string literal that compiles fast, or a table of several
sounds. A CMake package with the function quendrel_add_sounds generates
the headers of a firmware's sounds at build time.")
endif()
include(CPack)
