# SPDX-License-Identifier: GPL-2.0-or-later
# Run by the installation before it puts anything in place, with
# install_folders (relative to the prefix, or absolute) set: which of those
# folders, and of the folders above them up to the prefix itself, do not
# exist yet. install_end.cmake keeps those that the installation then made.
set(install_missing_folders)
foreach(folder ${install_folders})
  if(NOT IS_ABSOLUTE ${folder})
    set(folder ${CMAKE_INSTALL_PREFIX}/${folder})
  endif()
  set(folder "$ENV{DESTDIR}${folder}")
  while(NOT EXISTS "${folder}" AND NOT folder STREQUAL "$ENV{DESTDIR}/")
    list(APPEND install_missing_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
