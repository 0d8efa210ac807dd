# SPDX-License-Identifier: GPL-2.0-or-later
# The package of a cross build beside the native build's: built for its
# architecture, the same files, its dependency on the C library made as a
# native build makes it, and nothing for lintian to report.
#   cmake -DDEB_DIR=... -DNATIVE_DEB_DIR=... -DARCH=armhf -P cross_package_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(DEB_DIR NATIVE_DEB_DIR ARCH)

function(the_deb dir var)
  file(GLOB found ${dir}/consoletools_*.deb)
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${dir}, found: ${found}")
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

function(run var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# The files, without the owners and dates, and with the documentation
# whose name holds the architecture (the changelog of the build) named
# for it.
function(contents deb arch var)
  run(listing dpkg-deb --contents ${deb})
  string(REGEX REPLACE "[^\n]* \\./" "./" listing "${listing}")
  string(REPLACE "${arch}" "ARCH" listing "${listing}")
  set(${var} "${listing}" PARENT_SCOPE)
endfunction()

# What dpkg-shlibdeps makes of the C library's symbols file, which gives
# each symbol the version of its version node: libc6 of the newest
# version that a program of the package asks for.
function(needed_c_library deb var)
  set(unpacked ${DEB_DIR}/unpacked)
  file(REMOVE_RECURSE ${unpacked})
  run(ignored dpkg-deb --extract ${deb} ${unpacked})
  file(GLOB programs ${unpacked}/usr/bin/* ${unpacked}/usr/sbin/*)
  set(versions)
  foreach(program ${programs})
    run(needs readelf --version-info --wide ${program})
    string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" found "${needs}")
    string(REPLACE "Name: GLIBC_" "" found "${found}")
    list(APPEND versions ${found})
  endforeach()
  file(REMOVE_RECURSE ${unpacked})
  list(SORT versions COMPARE NATURAL ORDER DESCENDING)
  list(GET versions 0 newest)
  set(${var} "libc6 (>= ${newest})\n" PARENT_SCOPE)
endfunction()

the_deb(${DEB_DIR} deb)
if(NOT EXISTS ${NATIVE_DEB_DIR})
  message(FATAL_ERROR "no native package in ${NATIVE_DEB_DIR} to compare with: "
                      "run the package tier of the native build first")
endif()
the_deb(${NATIVE_DEB_DIR} native)
run(native_arch dpkg-deb --field ${native} Architecture)
string(STRIP "${native_arch}" native_arch)

run(arch dpkg-deb --field ${deb} Architecture)
if(NOT arch STREQUAL "${ARCH}\n")
  message(FATAL_ERROR "${deb} is for ${arch}, not ${ARCH}")
endif()
# The native package's dependency follows the rule, and the cross one's too.
foreach(package ${native} ${deb})
  run(depends dpkg-deb --field ${package} Depends)
  needed_c_library(${package} expected)
  if(NOT depends STREQUAL expected)
    message(FATAL_ERROR "${package} depends on ${depends}, not ${expected}")
  endif()
endforeach()
contents(${deb} ${ARCH} files)
contents(${native} ${native_arch} native_files)
if(NOT files STREQUAL native_files)
  message(FATAL_ERROR "${deb} holds\n${files}\nthe native package\n${native_files}")
endif()

file(GLOB changes ${DEB_DIR}/consoletools_*.changes)
run(report lintian --fail-on error,warning ${deb} ${changes})
if(NOT report STREQUAL "")
  message(FATAL_ERROR "lintian on ${deb}:\n${report}")
endif()
