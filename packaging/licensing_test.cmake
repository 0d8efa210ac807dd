# SPDX-License-Identifier: GPL-2.0-or-later
# Every file of the project states its licence where tools read it: reuse
# lint passes, and every file but those that .reuse/dep5 lists as having no
# room for one names its licence in an SPDX-License-Identifier line among
# its first five.
#   cmake -DSOURCE_DIR=... -P licensing_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(SOURCE_DIR)

tracked_files(${SOURCE_DIR} files)
if(NOT files)
  message("skipped: the sources are not a git checkout, from which reuse learns which files "
          "are the project's")
  return()
endif()
find_program(REUSE reuse)
if(NOT REUSE)
  message("skipped: reuse is not installed (Debian package reuse)")
  return()
endif()

execute_process(COMMAND ${REUSE} --root ${SOURCE_DIR} lint OUTPUT_VARIABLE report
                ERROR_VARIABLE report RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "reuse lint fails:\n${report}")
endif()

# The last stanza of dep5 lists the files without room for a header.
file(READ ${SOURCE_DIR}/.reuse/dep5 dep5)
string(FIND "${dep5}" "\nFiles:" at REVERSE)
string(SUBSTRING "${dep5}" ${at} -1 stanza)
string(REGEX REPLACE "\nCopyright:.*" "" stanza "${stanza}")
string(REGEX REPLACE "^\nFiles:" "" stanza "${stanza}")
string(STRIP "${stanza}" stanza)
string(REGEX REPLACE "[ \n]+" ";" exempt "${stanza}")
list(APPEND exempt COPYING) # the licence itself
set(bare)
foreach(path ${files})
  if(path IN_LIST exempt OR IS_SYMLINK ${SOURCE_DIR}/${path})
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${path} head LIMIT_COUNT 5)
  # REUSE-IgnoreStart: the line looked for, not this file's own
  if(NOT head MATCHES "SPDX-License-Identifier: GPL-2\\.0-or-later")
    # REUSE-IgnoreEnd
    list(APPEND bare ${path})
  endif()
endforeach()
if(bare)
  list(JOIN bare "\n  " bare)
  message(FATAL_ERROR "these files name no licence in their first lines, nor does .reuse/dep5 "
                      "list them as unable to:\n  ${bare}")
endif()
