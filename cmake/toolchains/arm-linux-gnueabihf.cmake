# 32-bit ARM, hardware floating point (armhf), with Debian's g++-arm-linux-gnueabihf;
# tests run under qemu-arm.
set(VORNEX_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VORNEX_QEMU_ARCH arm)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
