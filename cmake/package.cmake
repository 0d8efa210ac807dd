# SPDX-License-Identifier: GPL-2.0-or-later
# Installation of the programs with their manual pages and shell completions.
# The Debian package is debian/'s (the deb target builds through it).
include_guard(GLOBAL)

set(BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" CACHE STRING
    "Where the bash completions go, relative to the installation prefix")
set(ZSH_FUNCTIONS_DIR "" CACHE STRING
    "Where the zsh completions go, relative to the installation prefix (empty: share/zsh/vendor-completions under /usr, else share/zsh/site-functions)")
set(FISH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" CACHE STRING
    "Where the fish completions go, relative to the installation prefix")

find_program(GZIP_EXECUTABLE gzip REQUIRED)
find_program(PO4A_EXECUTABLE po4a REQUIRED)
find_program(AWK_EXECUTABLE awk REQUIRED)

# Directories that the installation creates, whatever the umask of the
# user who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# installed_in(folder...): folders the installation puts files in, relative
# to the prefix or absolute; the uninstall target removes those of them,
# and of the folders above them, that the installation made.
function(installed_in)
  set_property(GLOBAL APPEND PROPERTY INSTALLED_FOLDERS ${ARGN})
endfunction()

# Called once at the end of the top folder, after every install rule.
function(finish_installation)
  get_property(folders GLOBAL PROPERTY INSTALLED_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  file(WRITE ${PROJECT_BINARY_DIR}/install_folders.cmake "set(install_folders \"${folders}\")\n")
  install(CODE "
    set(INSTALL_RECORD \"${PROJECT_BINARY_DIR}/install_folders.txt\")
    set(CONFIGURED_CATALOGUE_DIR \"${CATALOGUE_DIR}\")
    set(CATALOGUE_INSTALL_DIR \"${CATALOGUE_INSTALL_DIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_end.cmake\")")
  add_custom_target(uninstall
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
              -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
      COMMENT "Removing what the last installation of this tree put in place"
      VERBATIM)
endfunction()

# A copy of file compressed the way Debian wants it: best compression, no
# name and no time stamp, so that two builds give the same bytes. A third
# argument names a folder of its own for the copy (a language's pages).
function(compress_for_install source output)
  get_filename_component(name ${source} NAME)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/compressed/${ARGN})
  set(copy ${folder}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${output} ${copy}.gz PARENT_SCOPE)
endfunction()

# The page master translated into language from its catalogue, whatever
# share of it is translated (the page tests insist on all of it), and laid
# out in lines as the English pages are.
function(translate_page master language output)
  get_filename_component(name ${master} NAME)
  set(translated ${CMAKE_CURRENT_BINARY_DIR}/${language}/${name})
  set(catalogue ${PROJECT_SOURCE_DIR}/man/po/${language}.po)
  set(layout ${PROJECT_SOURCE_DIR}/man/fit-lines.awk)
  language_page_macros(${language} macros)
  # A po4a configuration of this page alone; the catalogues are only read.
  set(config ${translated}.po4a.cfg)
  file(CONFIGURE OUTPUT ${config} CONTENT "[po4a_langs] ${language}
[po4a_paths] ${PROJECT_SOURCE_DIR}/man/po/pages.pot ${language}:${catalogue}
[type: man] ${master} ${language}:${translated}.po4a
")
  add_custom_command(
    OUTPUT ${translated}
    COMMAND ${PO4A_EXECUTABLE} --no-update --keep 0 --master-charset UTF-8
            --localized-charset UTF-8 ${config}
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${AWK_EXECUTABLE} -f ${layout} -v
            out=${translated} -v macros=${macros} ${translated}.po4a
    DEPENDS ${master} ${catalogue} ${layout}
    COMMENT "Translating ${name} into ${language}"
    VERBATIM)
  set(${output} ${translated} PARENT_SCOPE)
endfunction()

# Everything the installation copies that the build makes, for whoever
# installs a build tree without building all of it (the install test).
add_custom_target(install_inputs)

# install_tool(target bin|sbin page)
#
# Called from a tool's folder, which holds the manual page (named
# <tool>.<section>) and the completions <tool>.bash, <tool>.zsh and
# <tool>.fish. Installs the program into bin or sbin, the compressed page
# and its translations into its section and each completion under the name
# its shell looks for.
function(install_tool target kind page)
  string(TOUPPER ${kind} kind)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  compress_for_install(${CMAKE_CURRENT_SOURCE_DIR}/${page} compressed_page)
  add_custom_target(${target}-page ALL DEPENDS ${compressed_page})
  add_dependencies(install_inputs ${target} ${target}-page)

  install(TARGETS ${target} DESTINATION ${CMAKE_INSTALL_${kind}DIR})
  installed_in(${CMAKE_INSTALL_${kind}DIR} ${CMAKE_INSTALL_MANDIR}/man${section}
               ${BASH_COMPLETION_DIR} ${FISH_COMPLETION_DIR})
  # A stripped install (the package's) also drops the sections that only
  # name the tools that built the program.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_${kind}DIR}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES ${compressed_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  foreach(language ${PAGE_LANGUAGES})
    translate_page(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${language} translated_page)
    compress_for_install(${translated_page} compressed_page ${language})
    add_custom_target(${target}-page-${language} ALL DEPENDS ${compressed_page})
    add_dependencies(install_inputs ${target}-page-${language})
    install(FILES ${compressed_page}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man${section})
    installed_in(${CMAKE_INSTALL_MANDIR}/${language}/man${section})
  endforeach()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${target}.bash DESTINATION ${BASH_COMPLETION_DIR}
          RENAME ${target})
  if(ZSH_FUNCTIONS_DIR)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${target}.zsh DESTINATION ${ZSH_FUNCTIONS_DIR}
            RENAME _${target})
    installed_in(${ZSH_FUNCTIONS_DIR})
  else()
    # Debian's zsh reads the completions of packages from
    # /usr/share/zsh/vendor-completions, and those installed under any other
    # prefix from its share/zsh/site-functions, where a zsh of that prefix
    # looks (Debian's looks in /usr/local's). The prefix is known only when
    # installing: cmake --install --prefix, or the package's /usr.
    install(CODE "
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(zsh_dir vendor-completions)
      else()
        set(zsh_dir site-functions)
      endif()
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_dir}\"
           TYPE FILE RENAME _${target} FILES \"${CMAKE_CURRENT_SOURCE_DIR}/${target}.zsh\")")
    installed_in(${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
                 ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  endif()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${target}.fish DESTINATION ${FISH_COMPLETION_DIR})
endfunction()

# The package's own documents, kept where the Debian package keeps them.
compress_for_install(${PROJECT_SOURCE_DIR}/debian/changelog compressed_changelog)
add_custom_target(package-changelog ALL DEPENDS ${compressed_changelog})
add_dependencies(install_inputs package-changelog)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${compressed_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
installed_in(${CMAKE_INSTALL_DOCDIR})
