# Cross-compiles for IBM Z Linux (Debian s390x) with Debian's
# g++-s390x-linux-gnu. A big-endian host: its build stands for every host
# whose byte order is not the DOS files' own.
#
#   cmake -S . -B build-s390x -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(bbs_triplet s390x-linux-gnu)
set(bbs_processor s390x)
set(bbs_qemu s390x)
set(bbs_deb_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
