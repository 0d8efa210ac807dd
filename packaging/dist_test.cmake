# SPDX-License-Identifier: GPL-2.0-or-later
# The source release holds exactly the committed tree, the same bytes at
# every run on one commit, and says so when the work tree has changes it
# leaves out. The tree it unpacks to (no git there) builds without its
# tests as an ordinary user, installs under that user's own prefix without
# root, speaks German there, and the uninstall target leaves nothing.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNAME=... -DCXX_COMPILER=...
#         -P dist_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/as_user.cmake)
require_variables(SOURCE_DIR WORK_DIR NAME CXX_COMPILER)

find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} ls-tree -r --name-only HEAD
                  OUTPUT_VARIABLE committed RESULT_VARIABLE status ERROR_QUIET)
endif()
if(NOT GIT_EXECUTABLE OR NOT status EQUAL 0)
  message("skipped: the sources are not a git checkout, so there is no source release to make")
  return()
endif()
string(REGEX REPLACE "\n$" "" committed "${committed}")
string(REPLACE "\n" ";" committed "${committed}")
list(SORT committed)

function(make_dist source output_dir)
  run_step(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_COMMAND} -DSOURCE_DIR=${source}
           -DOUTPUT_DIR=${output_dir} -DNAME=${NAME} -P ${CMAKE_CURRENT_LIST_DIR}/make_dist.cmake)
  set(dist_output "${step_output}" PARENT_SCOPE)
endfunction()

# Two runs, a second apart, in two folders: the same bytes.
file(REMOVE_RECURSE ${WORK_DIR})
make_dist(${SOURCE_DIR} ${WORK_DIR}/first)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
make_dist(${SOURCE_DIR} ${WORK_DIR}/second)
file(SHA256 ${WORK_DIR}/first/${NAME}.tar.gz first)
file(SHA256 ${WORK_DIR}/second/${NAME}.tar.gz second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two source releases of one commit differ")
endif()

# Exactly the committed files, under one folder.
file(ARCHIVE_EXTRACT INPUT ${WORK_DIR}/first/${NAME}.tar.gz DESTINATION ${WORK_DIR}/unpacked)
file(GLOB top RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
if(NOT top STREQUAL NAME)
  message(FATAL_ERROR "the tarball unpacks to ${top}, not to ${NAME} alone")
endif()
set(tree ${WORK_DIR}/unpacked/${NAME})
file(GLOB_RECURSE unpacked RELATIVE ${tree} LIST_DIRECTORIES false ${tree}/*)
list(SORT unpacked)
if(NOT unpacked STREQUAL committed)
  set(extra ${unpacked})
  list(REMOVE_ITEM extra ${committed})
  set(missing ${committed})
  list(REMOVE_ITEM missing ${unpacked})
  message(FATAL_ERROR "the tarball does not hold the committed tree: extra ${extra}; missing ${missing}")
endif()

# A change in the work tree of a checkout: the release leaves it out and
# says so.
run_step(${WORK_DIR} ${GIT_EXECUTABLE} clone --quiet --shared ${SOURCE_DIR} ${WORK_DIR}/clone)
file(READ ${WORK_DIR}/clone/README.md readme)
file(APPEND ${WORK_DIR}/clone/README.md "An edit not yet committed.\n")
make_dist(${WORK_DIR}/clone ${WORK_DIR}/changed)
if(NOT dist_output MATCHES "work tree has changes that are not committed")
  message(FATAL_ERROR "a release of a changed work tree does not say so:\n${dist_output}")
endif()
file(ARCHIVE_EXTRACT INPUT ${WORK_DIR}/changed/${NAME}.tar.gz DESTINATION ${WORK_DIR}/changed
     PATTERNS ${NAME}/README.md)
file(READ ${WORK_DIR}/changed/${NAME}/README.md packed)
if(NOT packed STREQUAL readme)
  message(FATAL_ERROR "the release of a changed work tree holds the uncommitted edit")
endif()

# As an ordinary user, in a folder of that user's: build, install under a
# prefix of the user's own, run in German, uninstall.
unprivileged_prefix(as_user)
user_dir(home)
set(environment ${CMAKE_COMMAND} -E env HOME=${home} LC_ALL=C)
set(user ${as_user} ${environment})
configure_file(${WORK_DIR}/first/${NAME}.tar.gz ${home}/${NAME}.tar.gz COPYONLY)
file(CHMOD ${home}/${NAME}.tar.gz PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
set(prefix ${home}/.local)
run_step(${home} ${user} tar -xzf ${NAME}.tar.gz)
run_step(${home} ${user} ${CMAKE_COMMAND} -S ${NAME} -B build -DBUILD_TESTING=OFF
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_INSTALL_PREFIX=${prefix})
run_step(${home} ${user} ${CMAKE_COMMAND} --build build --parallel 4)
run_step(${home} ${user} ${CMAKE_COMMAND} --install build)
run_step(${home} ${as_user} ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${prefix}/bin/twinmove --version)
set(english "${step_output}")
run_step(${home} ${as_user} ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 LANGUAGE=de
         ${prefix}/bin/twinmove --version)
if(NOT english MATCHES "^twinmove from sefrax [0-9.]+\n$" OR step_output STREQUAL english)
  message(FATAL_ERROR "the installed twinmove did not find its German catalogue under "
                      "${prefix}: ${step_output}")
endif()
run_step(${home} ${user} ${CMAKE_COMMAND} --build build --target uninstall)
if(EXISTS ${prefix})
  file(GLOB_RECURSE left ${prefix}/*)
  message(FATAL_ERROR "the uninstall left ${prefix} behind: ${left}")
endif()
file(REMOVE_RECURSE ${home} ${WORK_DIR})
