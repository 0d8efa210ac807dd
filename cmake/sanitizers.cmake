# SPDX-License-Identifier: GPL-2.0-or-later
# SANITIZERS=address,undefined (the asan preset) builds everything here, the
# programs, the stand-in and the tests, with those sanitizers. Every report
# ends the process, on its standard error, where the harness sees it; the
# harness also gives each program it starts a status of its own for a
# report, so that a report on a closed or full error stream fails the test
# as well.
#
# The preset builds with clang++: its AddressSanitizer also checks the reads
# of variadic arguments, and it links its run-time into each program, so
# the stand-in preloaded ahead of it does no harm; g++'s shared run-time
# refuses to start behind a preloaded library. It builds without the
# hardening flags: the fortified C library calls bypass the sanitizer's own
# checks of the same calls.
include_guard(GLOBAL)

set(SANITIZERS "" CACHE STRING "Sanitizers to build everything with (-fsanitize=...), or none")
if(SANITIZERS)
  add_compile_options(-fsanitize=${SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZERS})
endif()
