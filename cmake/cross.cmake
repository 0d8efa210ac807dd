# SPDX-License-Identifier: GPL-2.0-or-later
# Cross build for the Debian architecture DEBIAN_ARCH (see
# architectures.cmake) with Debian's cross compiler, g++-TRIPLET, and the
# cross C library under /usr/TRIPLET:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake -DDEBIAN_ARCH=armhf
#
# Its programs run on this machine under user-mode emulation (qemu-user,
# nothing registered with binfmt_misc) with the cross C library as the root
# of their loader; 32-bit x86 programs run on an x86-64 kernel as they are.
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)

if(NOT DEBIAN_ARCH)
  set(DEBIAN_ARCH $ENV{DEBIAN_ARCH})
endif()
if(NOT DEBIAN_ARCH)
  message(FATAL_ERROR "A cross build names its Debian architecture: -DDEBIAN_ARCH=armhf, say")
endif()
# The compiler checks configure projects of their own, which read this
# file again.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEBIAN_ARCH)
set(ENV{DEBIAN_ARCH} ${DEBIAN_ARCH})
architecture(${DEBIAN_ARCH})

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ARCH_PROCESSOR})
set(CMAKE_CXX_COMPILER ${ARCH_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ARCH_TRIPLET})

set(CROSS_ROOT /usr/${ARCH_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

cmake_host_system_information(RESULT host_processor QUERY OS_PLATFORM)
if(DEBIAN_ARCH STREQUAL "i386" AND host_processor STREQUAL "x86_64")
  # The x86-64 kernel runs them itself, given the 32-bit C library
  # (libc6-i386): no emulator stands between them and the kernel.
  set(CROSS_RUNS_NATIVELY ON)
else()
  find_program(CROSS_EMULATOR ${ARCH_EMULATOR})
  if(CROSS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR} -L ${CROSS_ROOT})
  endif()
endif()
