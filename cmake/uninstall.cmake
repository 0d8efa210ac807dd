# SPDX-License-Identifier: GPL-2.0-or-later
# The uninstall target: removes the files that the last installation of the
# build tree put in place (install_manifest.txt), then the folders that
# installations of the tree made (install_folders.txt), those that are
# empty then, the deepest first. Files and folders that were there before
# stay.
#   cmake -DBUILD_DIR=... -P uninstall.cmake
set(manifest ${BUILD_DIR}/install_manifest.txt)
set(record ${BUILD_DIR}/install_folders.txt)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is missing, so this tree was not installed")
endif()
file(STRINGS ${manifest} files)
set(removed 0)
foreach(path ${files})
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()

set(folders)
if(EXISTS ${record})
  file(STRINGS ${record} folders)
endif()
# Deepest first: a folder is removed after the folders in it.
list(SORT folders ORDER DESCENDING)
set(emptied 0)
foreach(folder ${folders})
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(NOT left)
      file(REMOVE_RECURSE "${folder}")
      math(EXPR emptied "${emptied} + 1")
    endif()
  endif()
endforeach()
file(REMOVE ${manifest} ${record})
message(STATUS "Removed ${removed} files and ${emptied} folders")
