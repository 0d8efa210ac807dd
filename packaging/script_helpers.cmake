# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers of the packaging scripts (cmake -P).

# require_variables(names...): every one is given with -D.
function(require_variables)
  foreach(variable ${ARGN})
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${variable} is not set")
    endif()
  endforeach()
endfunction()

# tracked_files(source_dir output): the files git tracks in source_dir, as
# paths relative to it, or NOTFOUND when source_dir is not a git checkout
# (a tree unpacked from a source release, say).
function(tracked_files source_dir output)
  find_program(GIT_EXECUTABLE git)
  set(status 1)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} ls-files
                    OUTPUT_VARIABLE tracked RESULT_VARIABLE status ERROR_QUIET)
  endif()
  if(NOT status EQUAL 0)
    set(${output} NOTFOUND PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\n$" "" tracked "${tracked}")
  string(REPLACE "\n" ";" tracked "${tracked}")
  set(${output} "${tracked}" PARENT_SCOPE)
endfunction()
