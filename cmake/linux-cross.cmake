# Shared part of the Linux cross toolchain files beside it, for Debian's
# cross compilers (packages g++-TRIPLET). The file that includes this one
# sets:
#   bbs_triplet     the GNU triplet, which names the compilers and the
#                   target's root under /usr (aarch64-linux-gnu, ...)
#   bbs_processor   CMAKE_SYSTEM_PROCESSOR
#   bbs_qemu        the qemu-user program that runs the target's code
#   bbs_deb_arch    the Debian architecture of the package
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${bbs_processor})

set(CMAKE_C_COMPILER ${bbs_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${bbs_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${bbs_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Debian package is for the target, not for the build machine.
set(BBS_DEB_ARCHITECTURE ${bbs_deb_arch})

# Tests run under qemu-user (package qemu-user), with the target's own
# libraries from its root; no binfmt registration is needed.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(BBS_QEMU_${bbs_qemu} NAMES qemu-${bbs_qemu})
  if(BBS_QEMU_${bbs_qemu})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BBS_QEMU_${bbs_qemu}} -L /usr/${bbs_triplet})
  endif()
endif()
