# SPDX-License-Identifier: GPL-2.0-or-later
# Message catalogues of a family: the template extracted from the family's
# sources, one compiled catalogue per language, and their installation.
include_guard(GLOBAL)

find_program(XGETTEXT_EXECUTABLE xgettext REQUIRED)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(MSGMERGE_EXECUTABLE msgmerge REQUIRED)

# `pot` refreshes every domain's template in the source tree, `update-po`
# then merges it into each translation.
add_custom_target(pot)
add_custom_target(update-po)

# add_message_catalogue(DOMAIN name VERSION version TITLE title TARGETS targets...
#                       [TEST source])
#
# Called from a family's po/ folder, which holds the template <domain>.pot
# and one <language>.po for each of MESSAGE_LANGUAGES. The
# texts are extracted from the sources of the given targets, with the two
# keywords the family's frame.h defines: _ looks a text up, N_ marks one
# that is looked up later. The compiled catalogues are laid out under
# ${CMAKE_CURRENT_BINARY_DIR}/locale as under the catalogue directory
# itself. TITLE is the first line of the template's header comment, saying
# whose texts these are. TEST gives the source of the family's catalogue test, built as
# <domain>_catalogue_test; it gets the extracted template as TEMPLATE, the
# po/ folder as PO_DIR and the compiled tree as CATALOGUE_TREE.
function(add_message_catalogue)
  cmake_parse_arguments(arg "" "DOMAIN;VERSION;TITLE;TEST" "TARGETS" ${ARGN})
  set(domain ${arg_DOMAIN})
  set(po_dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(bin_dir ${CMAKE_CURRENT_BINARY_DIR})
  # What every template's header says: who holds the texts and where
  # translators report a fault in them.
  set(holder "the consoletools authors")
  set(year 2026)
  set(bugs_address "consoletools maintainers <maintainers@consoletools.example.org>")

  # Paths relative to the top, so the references in the template do not
  # depend on where the tree was checked out.
  set(sources)
  set(source_files)
  foreach(target ${arg_TARGETS})
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source ${target_sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE
                 OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR}
                 OUTPUT_VARIABLE relative)
      list(APPEND sources ${relative})
      list(APPEND source_files ${absolute})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES source_files)

  set(template ${bin_dir}/${domain}.pot)
  add_custom_command(
    OUTPUT ${template}
    COMMAND ${XGETTEXT_EXECUTABLE} --language=C++ --from-code=UTF-8
            --keyword --keyword=_ --keyword=N_ --keyword=F_ --add-comments=TRANSLATORS:
            --package-name=${domain} --package-version=${arg_VERSION}
            --copyright-holder=${holder}
            --msgid-bugs-address=${bugs_address} --output=${template} ${sources}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${template} -DTITLE=${arg_TITLE}
            -DHOLDER=${holder} -DYEAR=${year}
            -P ${PROJECT_SOURCE_DIR}/cmake/template_header.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${source_files} ${PROJECT_SOURCE_DIR}/cmake/template_header.cmake
    COMMENT "Extracting the ${domain} template"
    VERBATIM)

  add_custom_target(${domain}-pot
    COMMAND ${CMAKE_COMMAND} -E copy ${template} ${po_dir}/${domain}.pot
    DEPENDS ${template}
    COMMENT "Refreshing ${domain}.pot in the source tree"
    VERBATIM)
  add_dependencies(pot ${domain}-pot)

  set(languages ${MESSAGE_LANGUAGES})
  check_language_catalogues(${po_dir} "${languages}" MESSAGE_LANGUAGES)

  set(catalogues)
  set(merges)
  foreach(language ${languages})
    set(po ${po_dir}/${language}.po)
    set(mo_dir ${bin_dir}/locale/${language}/LC_MESSAGES)
    # --check keeps every format directive in number, order and type, and
    # the line feeds at both ends of a text in place.
    add_custom_command(
      OUTPUT ${mo_dir}/${domain}.mo
      COMMAND ${CMAKE_COMMAND} -E make_directory ${mo_dir}
      COMMAND ${MSGFMT_EXECUTABLE} --check --output-file=${mo_dir}/${domain}.mo ${po}
      DEPENDS ${po}
      COMMENT "Compiling the ${language} catalogue of ${domain}"
      VERBATIM)
    list(APPEND catalogues ${mo_dir}/${domain}.mo)
    list(APPEND merges COMMAND ${MSGMERGE_EXECUTABLE} --quiet --update --backup=none
         --no-fuzzy-matching ${po} ${po_dir}/${domain}.pot)
    # Where the programs look: a catalogue anywhere else is never found.
    install(FILES ${mo_dir}/${domain}.mo
            DESTINATION ${CATALOGUE_INSTALL_DIR}/${language}/LC_MESSAGES
            RENAME ${domain}.mo)
    installed_in(${CATALOGUE_INSTALL_DIR}/${language}/LC_MESSAGES)
  endforeach()

  add_custom_target(${domain}-catalogues ALL DEPENDS ${template} ${catalogues})
  add_dependencies(install_inputs ${domain}-catalogues)
  add_custom_target(${domain}-update-po ${merges}
    COMMENT "Merging ${domain}.pot into the translations"
    VERBATIM)
  add_dependencies(${domain}-update-po ${domain}-pot)
  add_dependencies(update-po ${domain}-update-po)

  if(BUILD_TESTING AND arg_TEST)
    set(test ${domain}_catalogue_test)
    add_tool_test(${test} ${arg_TEST} LABELS translations)
    target_link_libraries(${test} PRIVATE catalogue_harness)
    target_compile_definitions(${test} PRIVATE
        TEMPLATE="${template}" PO_DIR="${po_dir}" CATALOGUE_TREE="${bin_dir}/locale")
    add_dependencies(${test} ${domain}-catalogues)
  endif()
endfunction()
