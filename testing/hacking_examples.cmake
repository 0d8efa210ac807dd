# SPDX-License-Identifier: GPL-2.0-or-later
# hacking_examples(HACKING OUTDIR var): writes each example of HACKING.md
# into a C++ source of its own under OUTDIR, for the build to compile, so
# that a recipe's example cannot stop compiling unseen; var is the list of
# sources. An example is the indented block after a line
#
#     <!-- example: FILE KIND -->
#
# FILE is included first (a test's source, or a header of the harness);
# KIND is a case struct of FILE, the block being one row of its table, or
# `expression`, the block being an expression. Read when the build is
# configured, and again whenever HACKING.md changes.
function(hacking_examples hacking outdir var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hacking})
  file(STRINGS ${hacking} lines)
  list(APPEND lines "end of file")
  set(state none)
  set(count 0)
  set(sources)
  foreach(line IN LISTS lines)
    if(state STREQUAL "block" AND NOT (line MATCHES "^    " OR line STREQUAL ""))
      math(EXPR count "${count} + 1")
      set(source "// Generated from HACKING.md by testing/hacking_examples.cmake.\n")
      string(APPEND source "#include \"${file}\"\n\n#include <vector>\n\n")
      if(kind STREQUAL "expression")
        string(APPEND source "[[maybe_unused]] static const auto example =\n${block};\n")
      else()
        string(APPEND source
               "[[maybe_unused]] static const std::vector<${kind}> example = {\n${block}};\n")
      endif()
      file(WRITE ${outdir}/example_${count}.cpp.new "${source}")
      file(COPY_FILE ${outdir}/example_${count}.cpp.new ${outdir}/example_${count}.cpp
           ONLY_IF_DIFFERENT)
      list(APPEND sources ${outdir}/example_${count}.cpp)
      set(state none)
    endif()
    if(line MATCHES "^<!-- example: ([^ ]+) ([^ ]+) -->$")
      set(file ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_2})
      set(state wait)
      set(block "")
    elseif(state STREQUAL "wait" AND line MATCHES "^    ")
      set(state block)
    endif()
    if(state STREQUAL "block")
      if(line STREQUAL "")
        string(APPEND block "\n")
      else()
        string(SUBSTRING "${line}" 4 -1 code)
        string(APPEND block "${code}\n")
      endif()
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${hacking} has no example to compile")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
