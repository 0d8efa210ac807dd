# SPDX-License-Identifier: GPL-2.0-or-later
# The tools, once: name, family (its folder), where it is installed and the
# section of its manual page. The build rules, the installation and the
# tests (through the generated header tools.h) all read this table; a new
# tool is one line here and its folder, with add_tool() in that folder.
include_guard(GLOBAL)

set(TOOLS
    # name    family   dir  section
    vtfront   vttools  bin  1
    scanlist  vttools  bin  8
    slicedrop systools sbin 8
    basehop   systools sbin 8
    twinmove  systools bin  1)

# What a family's tools share: the library of its frame and its text domain.
# The console tools' kernel tests take the console lock: the machine has one
# console, and its state is what they read. The administration tools' take
# the loop devices' lock: a case that leaves a device as a careless user
# would must find it again, not another case in its middle.
set(vttools_LIBRARY trivok_common)
set(vttools_DOMAIN trivok)
set(vttools_KERNEL_LOCK console)
set(systools_LIBRARY sefrax_common)
set(systools_DOMAIN sefrax)
set(systools_KERNEL_LOCK loop_devices)

set(TOOL_NAMES)
list(LENGTH TOOLS tool_fields)
math(EXPR last_row "${tool_fields} / 4 - 1")
foreach(row RANGE ${last_row})
  math(EXPR at "${row} * 4")
  list(GET TOOLS ${at} tool)
  math(EXPR at "${at} + 1")
  list(GET TOOLS ${at} TOOL_${tool}_FAMILY)
  math(EXPR at "${at} + 1")
  list(GET TOOLS ${at} TOOL_${tool}_DIR)
  math(EXPR at "${at} + 1")
  list(GET TOOLS ${at} TOOL_${tool}_SECTION)
  list(APPEND TOOL_NAMES ${tool})
endforeach()
unset(tool)

# tools_of_family(family var): the family's tools, in the list's order.
function(tools_of_family family var)
  set(found)
  foreach(tool ${TOOL_NAMES})
    if(TOOL_${tool}_FAMILY STREQUAL family)
      list(APPEND found ${tool})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# add_tool(name)
#
# Called in the tool's folder (FAMILY/NAME), which holds NAME.cpp, its page
# NAME.SECTION, its completions NAME.bash, NAME.zsh and NAME.fish, and its
# tests: NAME_test.cpp under the kernel stand-in and, if there is one,
# NAME_kernel_test.cpp against the real kernel.
function(add_tool name)
  if(NOT name IN_LIST TOOL_NAMES)
    message(FATAL_ERROR "${name} is not in the list of tools (cmake/tools.cmake)")
  endif()
  set(family ${TOOL_${name}_FAMILY})
  if(NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/${family}/${name}")
    message(FATAL_ERROR "${name} belongs in ${family}/${name}")
  endif()
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${${family}_LIBRARY})
  install_tool(${name} ${TOOL_${name}_DIR} ${name}.${TOOL_${name}_SECTION})

  if(BUILD_TESTING)
    add_tool_test(${name}_test ${name}_test.cpp LABELS standin)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}_kernel_test.cpp)
      set(lock)
      if(${family}_KERNEL_LOCK)
        set(lock LOCK ${${family}_KERNEL_LOCK})
      endif()
      add_tool_test(${name}_kernel_test ${name}_kernel_test.cpp ${lock} LABELS real-kernel)
    endif()
  endif()
endfunction()
