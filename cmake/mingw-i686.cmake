# Cross-compiling for 32-bit Windows with mingw-w64 (posix thread model: GoogleTest
# needs std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own default is a Pentium Pro with x87 arithmetic. Every
# processor that runs a 32-bit Windows still supported has SSE2 (Windows 8 and
# later will not install without it, Windows 7's updates since 2018 need it):
# vector code, and doubles computed in SSE registers. Everything built with
# this file gets these flags (our targets, GoogleTest, the libraries the set-up
# cross-builds); what is built without CMake asks for them with
# toolchain-value.cmake. Where SSE code needs a 16-byte stack, the
# compiler realigns it (-mstackrealign is on with SSE for this target), since
# Windows keeps only 4 bytes in callbacks and new threads.
set(skiv_cpu_flags "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${skiv_cpu_flags}")
set(CMAKE_CXX_FLAGS_INIT "${skiv_cpu_flags}")
