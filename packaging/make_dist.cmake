# SPDX-License-Identifier: GPL-2.0-or-later
# The source release: the committed tree, as git archive packs it, under one
# folder named after the release. Every file carries the commit's time, so
# two runs on one commit give the same bytes. Changes in the work tree that
# are not committed are not in it, and it says so.
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DNAME=consoletools-1.0 -P make_dist.cmake
# A tree unpacked from such a tarball has no git history, and is a release
# already; it builds, but makes no tarball of its own.
find_program(GIT_EXECUTABLE git)
foreach(variable SOURCE_DIR OUTPUT_DIR NAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
set(status 1)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --verify --short HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE_DIR} is not a git checkout with a commit: the source release "
                      "packs the committed tree, so it is made from a checkout")
endif()

execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain
                OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(changes)
  message(WARNING "The work tree has changes that are not committed; the source release "
                  "holds commit ${commit} without them:\n${changes}")
endif()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(tarball ${OUTPUT_DIR}/${NAME}.tar.gz)
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} -c tar.umask=0022 archive --format=tar.gz
                        --prefix=${NAME}/ --output=${tarball} HEAD
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Source release of commit ${commit}: ${tarball}")
