# SPDX-License-Identifier: GPL-2.0-or-later
# SANITIZERS=address,undefined (the asan preset) builds everything here, the
# programs, the stand-in and the tests, with those sanitizers. Every report
# ends the process, on its standard error, where the harness sees it; the
# harness also gives each program it starts a status of its own for a
# report, so that a report on a closed or full error stream fails the test
# as well.
include_guard(GLOBAL)

set(SANITIZERS "" CACHE STRING "Sanitizers to build everything with (-fsanitize=...), or none")
if(SANITIZERS)
  add_compile_options(-fsanitize=${SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZERS})
endif()
