# SPDX-License-Identifier: GPL-2.0-or-later
# Run by the installation once everything is in place: records the folders
# it made (see install_begin.cmake) in INSTALL_RECORD, beside those that an
# earlier installation of the tree made, for the uninstall target. Warns
# when the catalogues went where the programs do not look.
set(made)
if(EXISTS "${INSTALL_RECORD}")
  file(STRINGS "${INSTALL_RECORD}" made)
endif()
foreach(folder ${install_missing_folders})
  if(IS_DIRECTORY "${folder}")
    list(APPEND made "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${INSTALL_RECORD}" "${lines}\n")

if(NOT IS_ABSOLUTE "${CATALOGUE_INSTALL_DIR}"
   AND NOT "${CMAKE_INSTALL_PREFIX}/${CATALOGUE_INSTALL_DIR}" STREQUAL CONFIGURED_CATALOGUE_DIR)
  message(WARNING "The programs look for their catalogues in ${CONFIGURED_CATALOGUE_DIR}, "
                  "not under ${CMAKE_INSTALL_PREFIX}: configure the build with "
                  "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} for their messages to be "
                  "translated there.")
endif()
