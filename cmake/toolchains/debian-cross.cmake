# What the toolchain files of this folder share: Debian's cross compilers for
# VORNEX_CROSS_TRIPLE (packages g++-<triple>), whose C and C++ libraries live under
# /usr/<triple>, and qemu-user to run the tests (qemu-<arch> -L /usr/<triple>), without
# binfmt. Set before this file: VORNEX_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR,
# VORNEX_QEMU_ARCH and CPACK_DEBIAN_PACKAGE_ARCHITECTURE (the Debian name of the machine).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VORNEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VORNEX_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VORNEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${VORNEX_QEMU_ARCH} -L /usr/${VORNEX_CROSS_TRIPLE})

