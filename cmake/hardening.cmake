# SPDX-License-Identifier: GPL-2.0-or-later
# Hardening of everything the tree builds, the way Debian hardens its base
# system: position-independent executables, stack protector, fortified
# C library calls, stack clash protection, control-flow protection, full
# RELRO with immediate binding and a non-executable stack.
#
# It is on unless the builder brings compile or link flags of their own
# (CMAKE_CXX_FLAGS or CMAKE_EXE_LINKER_FLAGS, or the CXXFLAGS and LDFLAGS
# they are made from, set at the first configure): a distribution then
# hardens with its own flags, and nothing here fights them. -DHARDENING=ON
# or OFF decides it outright. A preset that needs another mix (a sanitizer
# or a static build, say) sets HARDENING_COMPILE_OPTIONS,
# HARDENING_LINK_OPTIONS or CMAKE_POSITION_INDEPENDENT_CODE itself.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

if(CMAKE_CXX_FLAGS OR CMAKE_EXE_LINKER_FLAGS)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(HARDENING "Harden the programs (default: on unless own compile or link flags are given)"
       ${hardening_default})
if(NOT HARDENING)
  return()
endif()

# The fortified calls need an optimising build; a build without a type
# would have none, and no fortification.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Level 3 also checks sizes known only at run time; it needs the C library
# and the compiler to agree on it.
set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3")
check_cxx_source_compiles("
#include <stdio.h>
#if __USE_FORTIFY_LEVEL < 3
#error no level 3
#endif
int main() { return 0; }" HAVE_FORTIFY_SOURCE_3)
unset(CMAKE_REQUIRED_FLAGS)
if(HAVE_FORTIFY_SOURCE_3)
  set(fortify_level 3)
else()
  set(fortify_level 2)
endif()

# Control-flow protection is -fcf-protection on x86 and
# -mbranch-protection on arm64; clang takes the other architecture's flag
# with a mere warning, so a warning counts as refusal here.
set(compile_options)
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
        -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    list(APPEND compile_options ${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
# Only where the optimiser runs, or the C library warns that it cannot.
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
list(APPEND compile_options "$<${optimised}:-U_FORTIFY_SOURCE>"
     "$<${optimised}:-D_FORTIFY_SOURCE=${fortify_level}>")

set(link_options)
foreach(flag -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  check_linker_flag(CXX ${flag} ${have})
  if(${have})
    list(APPEND link_options ${flag})
  endif()
endforeach()

set(HARDENING_COMPILE_OPTIONS "${compile_options}" CACHE STRING
    "Compile options that harden the programs")
set(HARDENING_LINK_OPTIONS "${link_options}" CACHE STRING "Link options that harden the programs")

# A static build links its own position-independent way.
check_pie_supported(LANGUAGES CXX)
if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE AND NOT STATIC_PROGRAMS)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
add_compile_options(${HARDENING_COMPILE_OPTIONS})
add_link_options(${HARDENING_LINK_OPTIONS})
