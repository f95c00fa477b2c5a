# 64-bit ARM (arm64), with Debian's g++-aarch64-linux-gnu; tests run under qemu-aarch64.
set(VORNEX_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORNEX_QEMU_ARCH aarch64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
