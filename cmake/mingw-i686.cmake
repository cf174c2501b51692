set(QUENDREL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
# Our own arithmetic (the dither, the codecs' encoders) in SSE2, as on x86_64,
# not in x87's 80-bit registers: both Windows builds then give the bytes the
# Linux build gives.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
