# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian source package, as a distribution builds it: the source
# release unpacked, dpkg-buildpackage -us -uc with no patch, its test step
# running the test suite as an ordinary user, and lintian clean on the
# .dsc, the .changes and the .deb. Then the same tarball built again by
# another user (root, when the tests run as root), in another, deeper
# folder, later, under another umask, locale and time zone and without the
# tests: the two .deb files are the same bytes.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNAME=... -DPACKAGE=... -P source_package_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/as_user.cmake)
require_variables(SOURCE_DIR WORK_DIR NAME PACKAGE)

foreach(program git dpkg-buildpackage dh lintian)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    message("skipped: ${program} is not installed")
    return()
  endif()
endforeach()
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --verify HEAD
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message("skipped: the sources are not a git checkout, so there is no source release to build")
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
run_step(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
         -DOUTPUT_DIR=${WORK_DIR} -DNAME=${NAME} -P ${CMAKE_CURRENT_LIST_DIR}/make_dist.cmake)
set(tarball ${WORK_DIR}/${NAME}.tar.gz)
# The cores this process may run on, not all the machine's.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)

# build(dir prefix environment...): unpacks the release in dir and builds
# it there with the given words before dpkg-buildpackage.
function(build dir)
  configure_file(${tarball} ${dir}/${NAME}.tar.gz COPYONLY)
  file(CHMOD ${dir}/${NAME}.tar.gz PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  run_step(${dir} ${ARGN} tar -xzf ${NAME}.tar.gz)
  run_step(${dir}/${NAME} ${ARGN} dpkg-buildpackage -us -uc)
endfunction()

# The first build, by an ordinary user, with the tests.
unprivileged_prefix(as_user)
user_dir(first)
build(${first} ${as_user} sh -c "umask 022 && exec \"$@\"" sh
      ${CMAKE_COMMAND} -E env HOME=${first} TZ=UTC LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=parallel=${cores})
file(GLOB deb ${first}/${PACKAGE}_*.deb)
file(GLOB dsc ${first}/${PACKAGE}_*.dsc)
file(GLOB changes ${first}/${PACKAGE}_*.changes)
if(NOT deb OR NOT dsc OR NOT changes)
  message(FATAL_ERROR "the build left no .deb, .dsc or .changes in ${first}")
endif()
run_step(${first} ${as_user} ${CMAKE_COMMAND} -E env HOME=${first} LC_ALL=C.UTF-8
         lintian --fail-on error,warning ${dsc} ${changes} ${deb})
if(NOT step_output STREQUAL "")
  message(FATAL_ERROR "lintian reports:\n${step_output}")
endif()

# The second, by this process's user, elsewhere and otherwise.
set(second ${WORK_DIR}/a/folder/further/down)
file(MAKE_DIRECTORY ${second})
build(${second} sh -c "umask 002 && exec \"$@\"" sh
      ${CMAKE_COMMAND} -E env TZ=Pacific/Kiritimati LC_ALL=C LANG=C
      "DEB_BUILD_OPTIONS=nocheck parallel=${cores}")
file(GLOB again ${second}/${PACKAGE}_*.deb)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${deb} ${again} RESULT_VARIABLE differ)
if(differ)
  find_program(DIFFOSCOPE diffoscope)
  set(report "")
  if(DIFFOSCOPE)
    execute_process(COMMAND ${DIFFOSCOPE} --text - ${deb} ${again} OUTPUT_VARIABLE report
                    ERROR_VARIABLE report)
  endif()
  message(FATAL_ERROR "two builds of one source release differ: ${deb} and ${again}\n${report}")
endif()
file(REMOVE_RECURSE ${first} ${WORK_DIR})
