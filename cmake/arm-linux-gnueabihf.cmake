# Cross-compiles for 32-bit ARM Linux with hardware floating point (Debian
# armhf: Raspberry Pi OS 32-bit) with Debian's g++-arm-linux-gnueabihf.
#
#   cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(bbs_triplet arm-linux-gnueabihf)
set(bbs_processor armv7l)
set(bbs_qemu arm)
set(bbs_deb_arch armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
