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

# tracked_files(source_dir output [ls-files options...]): the files git
# tracks in source_dir, as paths relative to it, or NOTFOUND when source_dir
# is not a git checkout (a tree unpacked from a source release, say).
function(tracked_files source_dir output)
  find_program(GIT_EXECUTABLE git)
  set(status 1)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} ls-files ${ARGN}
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

# stage_sources(source_dir tree): a copy of the sources at tree, as the
# source release would hold them once the work tree is committed: the files
# git tracks or would track, as they are in the work tree; in a tree that is
# no git checkout (an unpacked release), every file but the build trees.
function(stage_sources source_dir tree)
  tracked_files(${source_dir} files --cached --others --exclude-standard)
  if(NOT files)
    file(GLOB_RECURSE files RELATIVE ${source_dir} LIST_DIRECTORIES false ${source_dir}/*)
    list(FILTER files EXCLUDE REGEX "^(build[^/]*|obj-[^/]*|debian/(\\.debhelper|tmp|consoletools[^/]*|files|debhelper-build-stamp))(/|$)")
  endif()
  file(REMOVE_RECURSE ${tree})
  foreach(path ${files})
    if(NOT EXISTS ${source_dir}/${path})
      continue() # removed in the work tree
    endif()
    get_filename_component(dir ${tree}/${path} DIRECTORY)
    file(COPY ${source_dir}/${path} DESTINATION ${dir})
  endforeach()
endfunction()
