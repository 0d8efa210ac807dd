# SPDX-License-Identifier: GPL-2.0-or-later
# The lint test: the product sources (every tool and family library, not
# their tests) as the repository's .clang-format lays them out, and without
# a finding of the repository's .clang-tidy, compiled as the build compiles
# them. Any difference or finding fails.
#
# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCLANG_FORMAT=... -DCLANG_TIDY=... -P lint.cmake
foreach(tool CLANG_FORMAT CLANG_TIDY)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} was not found when the build was configured")
  endif()
endforeach()
if(NOT EXISTS ${BUILD_DIR}/compile_commands.json)
  message(FATAL_ERROR "no ${BUILD_DIR}/compile_commands.json: "
                      "configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON (the presets do)")
endif()

file(GLOB sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/vttools/*/*.cpp ${SOURCE_DIR}/vttools/*/*.h
     ${SOURCE_DIR}/systools/*/*.cpp ${SOURCE_DIR}/systools/*/*.h)
list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
set(units ${sources})
list(FILTER units INCLUDE REGEX "\\.cpp$")
if(NOT units)
  message(FATAL_ERROR "no product sources found under ${SOURCE_DIR}")
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE format_status ERROR_VARIABLE format_out)
execute_process(COMMAND ${CLANG_TIDY} -p ${BUILD_DIR} --quiet ${units}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE tidy_status OUTPUT_VARIABLE tidy_out ERROR_VARIABLE tidy_err)

set(failed FALSE)
if(NOT format_status EQUAL 0)
  message("clang-format would change:\n${format_out}")
  set(failed TRUE)
endif()
# A finding is a diagnostic line, whatever the exit status says.
if(NOT tidy_status EQUAL 0 OR tidy_out MATCHES "(warning|error): ")
  message("clang-tidy found:\n${tidy_out}${tidy_err}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "lint failed")
endif()
list(LENGTH units unit_count)
message("clang-format and clang-tidy: nothing to report in ${unit_count} sources and their headers")
