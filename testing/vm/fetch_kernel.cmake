# SPDX-License-Identifier: GPL-2.0-or-later
# The virtual machine's kernel: Debian's kernel package, downloaded with
# apt and unpacked into the build tree with the index of its modules, so
# that the machine itself gets no kernel of it. A metapackage (such as
# linux-image-amd64) stands for the kernel package it depends on. Done
# once a tree; where the package cannot be had, says why and is skipped.
#   cmake -DPACKAGE=linux-image-amd64 -DDIR=... -P fetch_kernel.cmake
if(EXISTS ${DIR}/unpacked)
  return()
endif()
if(NOT PACKAGE)
  message("skipped: no kernel package to fetch (VM_KERNEL_PACKAGE is empty)")
  return()
endif()
find_program(APT_GET apt-get)
find_program(DPKG_DEB dpkg-deb)
find_program(DEPMOD depmod PATHS /usr/sbin /sbin)
foreach(program APT_GET DPKG_DEB DEPMOD)
  if(NOT ${program})
    message("skipped: ${program} is not installed, so no kernel package can be unpacked")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/download ${DIR}/root)
set(wanted ${PACKAGE})
foreach(step metapackage kernel)
  file(GLOB old ${DIR}/download/*.deb)
  if(old)
    file(REMOVE ${old})
  endif()
  execute_process(COMMAND ${APT_GET} download ${wanted} WORKING_DIRECTORY ${DIR}/download
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB deb ${DIR}/download/*.deb)
  if(NOT status EQUAL 0 OR NOT deb)
    message("skipped: apt-get download ${wanted} failed (${status}): ${output}")
    return()
  endif()
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} Depends OUTPUT_VARIABLE depends
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${DPKG_DEB} --contents ${deb} OUTPUT_VARIABLE contents
                  COMMAND_ERROR_IS_FATAL ANY)
  if(contents MATCHES "\\./boot/vmlinuz-([^ \n]+)\n")
    set(release ${CMAKE_MATCH_1})
    break()
  endif()
  if(NOT depends MATCHES "(linux-image-[^ ,(]+)")
    message(FATAL_ERROR "${wanted} holds no kernel and names none: ${depends}")
  endif()
  set(wanted ${CMAKE_MATCH_1})
endforeach()
if(NOT release)
  message(FATAL_ERROR "${wanted} holds no kernel")
endif()

execute_process(COMMAND ${DPKG_DEB} --extract ${deb} ${DIR}/root COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DEPMOD} --basedir ${DIR}/root ${release} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${DIR}/download)
file(WRITE ${DIR}/unpacked "${wanted} ${release}\n")
message(STATUS "Unpacked ${wanted} (${release}) into ${DIR}/root")
