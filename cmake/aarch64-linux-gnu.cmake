# Cross-compiles for 64-bit ARM Linux (Debian arm64: Raspberry Pi OS 64-bit
# and other ARM boards) with Debian's g++-aarch64-linux-gnu.
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(bbs_triplet aarch64-linux-gnu)
set(bbs_processor aarch64)
set(bbs_qemu aarch64)
set(bbs_deb_arch arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
