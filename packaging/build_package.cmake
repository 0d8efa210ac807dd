# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from the sources in a tree of its own, as a
# Debian packager would: no tests, the compiler of the tree under test and
# the distribution's build flags (hardening included) from dpkg-buildflags.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DOUTPUT_DIR=... -DGENERATOR=...
#         -DCXX_COMPILER=... -P build_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(SOURCE_DIR BUILD_DIR OUTPUT_DIR GENERATOR CXX_COMPILER)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all)
foreach(name CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${name} WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE ${name} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(REMOVE_RECURSE ${OUTPUT_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CPPFLAGS} ${CXXFLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LDFLAGS}"
    -DBUILD_TESTING=OFF)
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel 4)
run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR})
