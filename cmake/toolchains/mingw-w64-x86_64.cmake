# 64-bit Windows, with Debian's MinGW-w64 (package g++-mingw-w64-x86-64); tests run under
# Wine (package wine64).
#
# The POSIX threads variant of the compiler, because its C++ library has std::thread, which
# the tests use; the win32 variant of GCC 12 has none. The C++ run-time, GCC's and the
# threads library are linked into each program, so that a program needs no DLL beyond
# Windows' own (the C library is msvcrt.dll) and runs from any folder, Wine's included.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORNEX_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNEX_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNEX_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNEX_CROSS_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_FIND_ROOT_PATH /usr/${VORNEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian 12's wine64 puts its loader at /usr/lib/wine/wine64 and nothing on the PATH; the
# wine package adds the `wine` wrapper, which picks the same loader (and warns on the way
# when the 32-bit one is missing). The loader itself is taken where it is found.
find_program(VORNEX_WINE NAMES wine64 wine HINTS /usr/lib/wine
             DOC "Wine's loader, which runs the Windows programs of the tests")
if(VORNEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNEX_WINE})
endif()
