# Cross-compiles for 32-bit x86 Linux (Debian i386: old PCs) with Debian's
# g++-i686-linux-gnu.
#
#   cmake -S . -B build-i386 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(bbs_triplet i686-linux-gnu)
set(bbs_processor i686)
set(bbs_qemu i386)
set(bbs_deb_arch i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
