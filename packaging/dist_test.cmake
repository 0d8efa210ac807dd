# SPDX-License-Identifier: GPL-2.0-or-later
# The source release holds exactly the tracked files, and the tree it
# unpacks to (no git there) builds without its tests and gives a program
# that runs.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNAME=... -DGENERATOR=... -DCXX_COMPILER=...
#         -P dist_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(SOURCE_DIR WORK_DIR NAME GENERATOR CXX_COMPILER)

tracked_files(${SOURCE_DIR} tracked)
if(NOT tracked)
  message("skipped: the sources are not a git checkout, so there is no source release to make")
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT_DIR=${WORK_DIR}
                        -DNAME=${NAME} -P ${CMAKE_CURRENT_LIST_DIR}/make_dist.cmake
                COMMAND_ERROR_IS_FATAL ANY)
file(ARCHIVE_EXTRACT INPUT ${WORK_DIR}/${NAME}.tar.gz DESTINATION ${WORK_DIR}/unpacked)

set(tree ${WORK_DIR}/unpacked/${NAME})
file(GLOB_RECURSE unpacked RELATIVE ${tree} LIST_DIRECTORIES false ${tree}/*)
file(GLOB top RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
list(SORT unpacked)
list(SORT tracked)
if(NOT top STREQUAL NAME)
  message(FATAL_ERROR "the tarball unpacks to ${top}, not to ${NAME} alone")
endif()
if(NOT unpacked STREQUAL tracked)
  set(extra ${unpacked})
  list(REMOVE_ITEM extra ${tracked})
  set(missing ${tracked})
  list(REMOVE_ITEM missing ${unpacked})
  message(FATAL_ERROR "the tarball does not hold the tracked files: extra ${extra}; missing ${missing}")
endif()

foreach(step
    "${CMAKE_COMMAND};-S;${tree};-B;${WORK_DIR}/build;-G;${GENERATOR};-DCMAKE_CXX_COMPILER=${CXX_COMPILER};-DBUILD_TESTING=OFF"
    "${CMAKE_COMMAND};--build;${WORK_DIR}/build;--parallel;4")
  execute_process(COMMAND ${step} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${step}\n${output}")
  endif()
endforeach()

execute_process(COMMAND ${WORK_DIR}/build/systools/twinmove/twinmove --version
                OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^twinmove from sefrax [0-9.]+\n$")
  message(FATAL_ERROR "the built twinmove --version gave status ${status} and: ${version}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
