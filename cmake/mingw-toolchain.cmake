# Shared by the i686 and x86_64 MinGW-w64 toolchains: set QUENDREL_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR before including this file.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_CXX_COMPILER NAMES ${QUENDREL_MINGW_TRIPLE}-g++-win32 ${QUENDREL_MINGW_TRIPLE}-g++)
# C for the libraries built from source with the tests (GoogleTest).
find_program(CMAKE_C_COMPILER NAMES ${QUENDREL_MINGW_TRIPLE}-gcc-win32 ${QUENDREL_MINGW_TRIPLE}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${QUENDREL_MINGW_TRIPLE}-windres)
if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER OR NOT CMAKE_RC_COMPILER)
  message(FATAL_ERROR "${QUENDREL_MINGW_TRIPLE} g++, gcc or windres not found: install g++-mingw-w64 and binutils-mingw-w64 "
                      "(scripts/install-deps)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUENDREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
