# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian architectures the tools are built and tested for: the Debian
# name (also that of the presets), the GNU triplet of Debian's cross
# compiler (g++-TRIPLET, its C library under /usr/TRIPLET), the processor
# as CMake names it and the user-mode emulator that runs its programs on
# another machine (Debian package qemu-user). amd64 is the native build.
include_guard(GLOBAL)

set(ARCHITECTURES
    # Debian   triplet                   processor  emulator
    amd64      x86_64-linux-gnu          x86_64     qemu-x86_64
    arm64      aarch64-linux-gnu         aarch64    qemu-aarch64
    armel      arm-linux-gnueabi         arm        qemu-arm
    armhf      arm-linux-gnueabihf       arm        qemu-arm
    i386       i686-linux-gnu            i686       qemu-i386
    mips64el   mips64el-linux-gnuabi64   mips64     qemu-mips64el
    mipsel     mipsel-linux-gnu          mips       qemu-mipsel
    ppc64el    powerpc64le-linux-gnu     ppc64le    qemu-ppc64le
    s390x      s390x-linux-gnu           s390x      qemu-s390x
    riscv64    riscv64-linux-gnu         riscv64    qemu-riscv64)

# architecture(NAME): sets ARCH_TRIPLET, ARCH_PROCESSOR and ARCH_EMULATOR
# for the Debian architecture NAME, or stops with the list of known names.
macro(architecture name)
  list(FIND ARCHITECTURES ${name} arch_at)
  math(EXPR arch_field "${arch_at} % 4")
  if(arch_at LESS 0 OR NOT arch_field EQUAL 0)
    set(arch_names)
    list(LENGTH ARCHITECTURES arch_fields)
    foreach(arch_at RANGE 0 ${arch_fields} 4)
      if(arch_at LESS arch_fields)
        list(GET ARCHITECTURES ${arch_at} arch_field)
        list(APPEND arch_names ${arch_field})
      endif()
    endforeach()
    string(JOIN ", " arch_names ${arch_names})
    message(FATAL_ERROR "Unknown Debian architecture '${name}': one of ${arch_names}")
  endif()
  math(EXPR arch_at "${arch_at} + 1")
  list(GET ARCHITECTURES ${arch_at} ARCH_TRIPLET)
  math(EXPR arch_at "${arch_at} + 1")
  list(GET ARCHITECTURES ${arch_at} ARCH_PROCESSOR)
  math(EXPR arch_at "${arch_at} + 1")
  list(GET ARCHITECTURES ${arch_at} ARCH_EMULATOR)
endmacro()
