# SPDX-License-Identifier: GPL-2.0-or-later
# A cross build (cmake/cross.cmake) makes the programs and the stand-in
# alone. Its tests are the test programs of a native build,
# HOST_TEST_BUILD, which the first of its tests brings up to date, started
# on this machine over the cross build's programs: under_test.txt says
# where they are and how they are started (the harness reads it), so that
# one native suite serves every architecture. The stand-in tier runs under
# the emulator; where this kernel runs the programs itself (i386 on
# x86-64), the real-kernel tier too. The other tiers are about the machine
# the tests run on and are left out.
set(HOST_TEST_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "The native build whose test programs run this cross build's programs")

set(under_test_rows "")
foreach(tool ${TOOL_NAMES})
  string(APPEND under_test_rows "${tool} $<TARGET_FILE:${tool}>\n")
endforeach()
string(APPEND under_test_rows "standin $<TARGET_FILE:standin>\n")
foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
  string(APPEND under_test_rows "emulator ${word}\n")
endforeach()
# The records whose size the programs hand to the kernel, as this
# architecture lays them out.
include(CheckTypeSize)
set(CMAKE_EXTRA_INCLUDE_FILES linux/blkpg.h)
check_type_size("struct blkpg_partition" SIZEOF_BLKPG_PARTITION LANGUAGE CXX)
unset(CMAKE_EXTRA_INCLUDE_FILES)
string(APPEND under_test_rows "sizeof blkpg_partition ${SIZEOF_BLKPG_PARTITION}\n")
# Set for every folder's tests: a function sees its caller's variables.
set(CROSS_PROGRAMS_LIST ${CMAKE_CURRENT_BINARY_DIR}/under_test.txt CACHE INTERNAL "")
file(GENERATE OUTPUT ${CROSS_PROGRAMS_LIST} CONTENT "${under_test_rows}")
# The static programs are the native build's concern.
set(cross_exclude_project EXCLUDE_FROM_ALL TRUE)

set(tiers standin)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  list(APPEND tiers real-kernel)
endif()
set(CROSS_TIERS ${tiers} CACHE INTERNAL "")

# add_cross_test(NAME LABELS PROPERTIES...): the native build's test program
# NAME, in the same folder, once for all its cases, if it is in a tier the
# cross build runs.
function(add_cross_test name labels)
  string(REPLACE ";" "|" tier_pattern "${CROSS_TIERS}")
  list(FILTER labels INCLUDE REGEX "^(${tier_pattern})$")
  if(NOT labels)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME ${name} COMMAND ${HOST_TEST_BUILD}/${folder}/${name})
  set_tests_properties(${name} PROPERTIES ${ARGN} LABELS "${labels}"
                       ENVIRONMENT TOOLS_UNDER_TEST=${CROSS_PROGRAMS_LIST}
                       FIXTURES_REQUIRED host_test_programs)
  set_property(GLOBAL APPEND PROPERTY host_test_programs ${name})
endfunction()

# The native test programs, built first, once every folder has named its own.
function(add_host_test_programs)
  get_property(programs GLOBAL PROPERTY host_test_programs)
  add_test(NAME host_test_programs
           COMMAND ${CMAKE_COMMAND} --build ${HOST_TEST_BUILD} --target ${programs})
  set_tests_properties(host_test_programs PROPERTIES LABELS "${CROSS_TIERS}"
                       FIXTURES_SETUP host_test_programs TIMEOUT 1200)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL add_host_test_programs)
