# SPDX-License-Identifier: GPL-2.0-or-later
# The source release: a tarball of the files git tracks, as they are in the
# working tree, under one folder named after the release.
#   cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DNAME=consoletools-1.0 -P make_dist.cmake
# A tree unpacked from such a tarball has no git history, and is a release
# already; it builds, but makes no tarball of its own.
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
require_variables(SOURCE_DIR OUTPUT_DIR NAME)

tracked_files(${SOURCE_DIR} tracked)
if(NOT tracked)
  message(FATAL_ERROR "${SOURCE_DIR} is not a git checkout: the source release packs the files "
                      "git tracks, so it is made from a checkout")
endif()

set(stage ${OUTPUT_DIR}/${NAME})
file(REMOVE_RECURSE ${stage})
foreach(path ${tracked})
  if(NOT EXISTS ${SOURCE_DIR}/${path})
    message(FATAL_ERROR "${path} is tracked but missing from the working tree")
  endif()
  get_filename_component(dir ${stage}/${path} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${path} DESTINATION ${dir})
endforeach()

# One time stamp for every file, so that the bytes depend on the contents
# alone.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cfz ${NAME}.tar.gz --format=gnutar
                        "--mtime=2026-12-18 12:00:00 UTC" ${NAME}
                WORKING_DIRECTORY ${OUTPUT_DIR} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
message(STATUS "Source release: ${OUTPUT_DIR}/${NAME}.tar.gz")
