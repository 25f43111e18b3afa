# Cross-compiles for 32-bit x86 Linux (Debian i386: old PCs) with Debian's
# g++-i686-linux-gnu.
#
#   cmake -S . -B build-i386 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(bbs_triplet i686-linux-gnu)
set(bbs_processor i686)
set(bbs_qemu i386)
set(bbs_deb_arch i386)
# qemu-i386 cannot fork a dynamically linked i386 test executable (see
# tests/CMakeLists.txt); a machine that runs i386 programs itself needs no
# emulator and may set this OFF.
set(BBS_STATIC_TESTS ON CACHE BOOL "Link the test executables statically")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
