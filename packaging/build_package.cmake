# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from debian/ as a Debian packager would: the
# sources laid out as the source release holds them, then
# `dpkg-buildpackage -us -uc` in that tree, without the test suite unless
# TESTS is given. The source package (.dsc, .tar.xz), the .deb and the
# .changes are left in OUTPUT_DIR.
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DNAME=consoletools-1.0
#         [-DCXX_COMPILER=...] [-DTESTS=ON] [-DDEBIAN_ARCH=armhf] -P build_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(SOURCE_DIR OUTPUT_DIR NAME)

find_program(DPKG_BUILDPACKAGE dpkg-buildpackage REQUIRED)
file(REMOVE_RECURSE ${OUTPUT_DIR})
set(tree ${OUTPUT_DIR}/${NAME})
stage_sources(${SOURCE_DIR} ${tree})

set(options "")
if(NOT TESTS)
  set(options nocheck)
endif()
# The cores this process may run on, not all the machine's.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
set(environment DEB_BUILD_OPTIONS=${options})
if(CXX_COMPILER)
  list(APPEND environment CXX=${CXX_COMPILER})
endif()
# For another architecture (DEBIAN_ARCH), with Debian's cross compilers.
set(cross "")
if(DEBIAN_ARCH)
  set(cross -a${DEBIAN_ARCH} -Pcross,nocheck)
  string(REGEX REPLACE "g\\+\\+$" "gcc" c_compiler "${CXX_COMPILER}")
  list(APPEND environment CC=${c_compiler})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                        ${DPKG_BUILDPACKAGE} ${cross} -us -uc -j${cores}
                WORKING_DIRECTORY ${tree} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-buildpackage failed (${status}) in ${tree}")
endif()
file(REMOVE_RECURSE ${tree})
