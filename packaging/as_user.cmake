# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers of the packaging tests that work as an ordinary user would.
include_guard(GLOBAL)

# unprivileged_prefix(output): the words that start a command as an
# ordinary user: nothing when the tests run as one already; as root, the
# user nobody (through util-linux's setpriv).
function(unprivileged_prefix output)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(words "")
  if(uid EQUAL 0)
    find_program(SETPRIV setpriv PATHS /usr/bin /bin)
    if(NOT SETPRIV)
      message(FATAL_ERROR "running as root, and setpriv (util-linux) is missing to drop that")
    endif()
    set(words ${SETPRIV} --reuid=nobody --regid=nogroup --clear-groups)
  endif()
  set(${output} "${words}" PARENT_SCOPE)
endfunction()

# user_dir(output): a new empty folder under /tmp that the user of
# unprivileged_prefix owns and can reach, whatever the build tree's
# folders allow.
function(user_dir output)
  execute_process(COMMAND mktemp -d /tmp/consoletools-test.XXXXXX OUTPUT_VARIABLE dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  unprivileged_prefix(prefix)
  if(prefix)
    execute_process(COMMAND chown nobody:nogroup ${dir} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(${output} ${dir} PARENT_SCOPE)
endfunction()

# run_step(dir command...): runs the command in dir, and stops the test
# with its output when it fails.
function(run_step dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE output
                  ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    string(LENGTH "${output}" length)
    if(length GREATER 20000)
      math(EXPR from "${length} - 20000")
      string(SUBSTRING "${output}" ${from} -1 output)
    endif()
    message(FATAL_ERROR "failed (${status}) in ${dir}: ${command}\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()
