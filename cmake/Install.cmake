# What `cmake --install` puts where, and so what the packages hold.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The firmware's headers: the decoders, and the AVR player that includes them.
set(QUENDREL_FIRMWARE_HEADERS include/quendrel/avr_player.h include/quendrel/ima_adpcm.h include/quendrel/qoa.h)
# The CMake package is the same for every architecture: lib/cmake, not the
# multiarch library folder.
set(QUENDREL_CMAKE_DIR lib/cmake/Quendrel)
if(WIN32)
  # The zip: the programs in bin/ with the DLLs the CLI loads from its own
  # folder, the firmware's headers in include/quendrel/, the CMake package in
  # lib/cmake/Quendrel/, the README, its docs/ and the licence at the top, and the
  # licences of the libraries in the DLLs in licenses/.
  set(QUENDREL_BIN_DIR bin)
  set(QUENDREL_INCLUDE_DIR include)
  install(TARGETS Quendrel RUNTIME DESTINATION ${QUENDREL_BIN_DIR})
  # (Without them the CLI converts nothing, as the configure says; the zip
  # test fails then, and scripts/package builds them first.)
  if(QUENDREL_AUDIO_FOUND)
    install(FILES ${QUENDREL_AUDIO_DLLS} DESTINATION ${QUENDREL_BIN_DIR})
    install(DIRECTORY ${QUENDREL_AUDIO_LICENSES}/ DESTINATION licenses)
  endif()
  install(FILES README.md LICENSE DESTINATION .)
  install(DIRECTORY docs DESTINATION .)
else()
  set(QUENDREL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(QUENDREL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR})
  set(QUENDREL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrel)
  install(FILES ${PROJECT_BINARY_DIR}/cli/quendrel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)
  install(FILES README.md LICENSE DESTINATION ${QUENDREL_DOC_DIR} COMPONENT doc)
  install(DIRECTORY docs DESTINATION ${QUENDREL_DOC_DIR} COMPONENT doc)
endif()

install(TARGETS quendrel-cli EXPORT QuendrelTargets RUNTIME DESTINATION ${QUENDREL_BIN_DIR} COMPONENT cli)
# Quendrel::decoders: the firmware's headers, for firmware built against the package.
install(TARGETS quendrel_decoders EXPORT QuendrelTargets COMPONENT cmake)
install(FILES ${QUENDREL_FIRMWARE_HEADERS} DESTINATION ${QUENDREL_INCLUDE_DIR}/quendrel COMPONENT cmake)

install(EXPORT QuendrelTargets NAMESPACE Quendrel:: DESTINATION ${QUENDREL_CMAKE_DIR} COMPONENT cmake)
configure_package_config_file(cmake/QuendrelConfig.cmake.in ${PROJECT_BINARY_DIR}/QuendrelConfig.cmake
                              INSTALL_DESTINATION ${QUENDREL_CMAKE_DIR})
# A Cortex-M project has 4-byte pointers and must find the package all the
# same, and so must a 64-bit project the package of the 32-bit Windows build.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuendrelConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/QuendrelConfig.cmake ${PROJECT_BINARY_DIR}/QuendrelConfigVersion.cmake
              cmake/QuendrelSounds.cmake cmake/QuendrelLimits.cmake
        DESTINATION ${QUENDREL_CMAKE_DIR} COMPONENT cmake)
# The web page, the web preset's one file (build/web/web/quendrel-web.html),
# where the build is given it: scripts/package builds it first and does.
set(QUENDREL_WEB_PAGE "" CACHE FILEPATH "The web page the install and the packages hold (the web preset builds it)")
if(QUENDREL_WEB_PAGE AND WIN32)
  # Beside the README, where a Windows user finds it.
  install(FILES ${QUENDREL_WEB_PAGE} DESTINATION . COMPONENT cli)
elseif(QUENDREL_WEB_PAGE)
  install(FILES ${QUENDREL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/quendrel COMPONENT cli)
endif()
if(WIN32)
  return()
endif()

# What only the Debian package holds, in the places Debian asks for: the man
# page compressed; the README and its docs/, the copyright (the licence) and the changelog
# under the package's name.
configure_file(cmake/debian-changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/quendrel-cli.1.gz ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/cli/quendrel-cli.1 > ${PROJECT_BINARY_DIR}/debian/quendrel-cli.1.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/cli/quendrel-cli.1 ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(quendrel-debian-files ALL
                  DEPENDS ${PROJECT_BINARY_DIR}/debian/quendrel-cli.1.gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/quendrel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrel-cli
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrel-cli RENAME copyright
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrel-cli
        COMPONENT debian EXCLUDE_FROM_ALL)
install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrel-cli
        COMPONENT debian EXCLUDE_FROM_ALL)
