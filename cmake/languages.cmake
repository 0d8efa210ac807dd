# SPDX-License-Identifier: GPL-2.0-or-later
# The languages the tools speak. Everything that depends on a language
# derives from these two lists: the compiled catalogues and translated pages
# with their installation, the po4a configuration, the test locales, the
# tests and the package's contents.
include_guard(GLOBAL)

# The programs' messages: each family's po/<language>.po.
set(MESSAGE_LANGUAGES de fr es it pt_BR pl ru uk ja zh_CN)

# The manual pages: man/po/<language>.po, one catalogue over all the pages.
set(PAGE_LANGUAGES de fr es it pt_BR pl ru uk ja zh_CN)

# Page languages written without blanks between words, each with the groff
# macro file that says where a line of its text may break (and where not,
# before a closing mark). man does not load it by itself, so each such page
# does; their text is also left unjustified, since groff would stretch only
# the few blanks of a line.
set(page_line_breaking ja=ja zh_CN=zh)

# language_page_macros(language output)
#
# The groff macro file that breaks the language's lines, or nothing for a
# language whose words are set apart by blanks.
function(language_page_macros language output)
  set(${output} "" PARENT_SCOPE)
  foreach(pair ${page_line_breaking})
    if(pair MATCHES "^${language}=(.*)$")
      set(${output} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# language_locale(language output)
#
# The locale (without its codeset) in which a language is tested: the
# language's own code with a country ("pt_BR") is its locale; a language
# alone is spoken in the country of the same letters unless it is named
# here.
set(language_countries uk=UA ja=JP)
function(language_locale language output)
  if(language MATCHES "_")
    set(${output} ${language} PARENT_SCOPE)
    return()
  endif()
  string(TOUPPER ${language} country)
  foreach(pair ${language_countries})
    if(pair MATCHES "^${language}=(.*)$")
      set(country ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${output} ${language}_${country} PARENT_SCOPE)
endfunction()

# check_language_catalogues(folder languages what)
#
# Stops the configuration unless folder holds a <language>.po for each of
# languages and no other: a catalogue that is not built, or a language that
# has none, is a mistake in the list or in the folder.
function(check_language_catalogues folder languages what)
  file(GLOB present RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.po)
  list(TRANSFORM present REPLACE "\\.po$" "")
  foreach(language ${languages})
    if(NOT language IN_LIST present)
      message(FATAL_ERROR "${what} lists ${language}, but ${folder} has no ${language}.po")
    endif()
  endforeach()
  foreach(language ${present})
    if(NOT language IN_LIST languages)
      message(FATAL_ERROR "${folder}/${language}.po is not built: "
                          "add ${language} to ${what} in cmake/languages.cmake")
    endif()
  endforeach()
endfunction()
