# SPDX-License-Identifier: MIT
# The shared data the two programs install on Linux (the icon, the manual pages) and the
# Debian package made from the install rules: cpack -G DEB in a build folder. Its dependencies
# come from the programs' own libraries through dpkg-shlibdeps.
# On Windows: the programs' DLLs, plugins and licence texts, and the NSIS installer (the
# target `installer`), in the section at the end.
include_guard(GLOBAL)

# velmora_latest_release(<version-var> <date-var> <note-var>): the newest release in the
# metainfo: its version (which must be the project's), its date and its description, the one
# account of the release that the manual pages and the Debian changelog are made from.
function(velmora_latest_release version_var date_var note_var)
  set(metainfo ${PROJECT_SOURCE_DIR}/packaging/org.velmora.Velmora.metainfo.xml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo})
  file(READ ${metainfo} xml)
  if(NOT xml MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\">[ \n]*<description>[ \n]*<p>([^<]*)</p>")
    message(FATAL_ERROR "${metainfo}: no <release> with a version, a date and a description")
  endif()
  set(version ${CMAKE_MATCH_1})
  set(date ${CMAKE_MATCH_2})
  string(REGEX REPLACE "[ \n]+" " " note "${CMAKE_MATCH_3}")
  if(NOT version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${metainfo}: the latest release is ${version}, the project's "
                        "version ${PROJECT_VERSION}: add the release of ${PROJECT_VERSION}")
  endif()
  set(${version_var} ${version} PARENT_SCOPE)
  set(${date_var} ${date} PARENT_SCOPE)
  set(${note_var} "${note}" PARENT_SCOPE)
endfunction()

# velmora_gzip(<in> <out>): <out> is <in> compressed as Debian compresses manual pages and
# changelogs (gzip -9n: the best compression, no name, no time stamp); made again whenever
# <in> changes.
function(velmora_gzip in out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
  execute_process(COMMAND gzip -9nc ${in} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(VELMORA_GUI AND UNIX AND NOT APPLE)
  # The icon in each rendered size and as its drawing, in the hicolor icon theme.
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  foreach(size IN LISTS VELMORA_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/org.velmora.Velmora.png
            DESTINATION ${icons}/${size}x${size}/apps)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora.svg
          DESTINATION ${icons}/scalable/apps RENAME org.velmora.Velmora.svg)

  # A manual page for each program, dated and versioned by the latest release.
  velmora_latest_release(VELMORA_RELEASE_VERSION VELMORA_RELEASE_DATE note)
  foreach(program velmora velmora-0.5)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in
                   ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
    velmora_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()

# What every package of Velmora says about itself.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the words of a text that you do not know yet")

# ---- The Debian package (cpack -G DEB) ----------------------------------------------------
# Everything from here to the end of this section concerns the .deb alone. The release build
# it is made from takes Debian's hardening flags from dpkg-buildflags: scripts/build-deb.sh
# passes them in.

set(VELMORA_PACKAGE_MAINTAINER "Velmora developers <developers@velmora.org>")
# The Debian revision: the n-th package of this upstream version.
set(VELMORA_DEB_REVISION 1)
set(VELMORA_DEB_VERSION ${PROJECT_VERSION}-${VELMORA_DEB_REVISION})

# velmora_debian_changelog(<out>): writes the Debian changelog into <out>.txt, one entry for
# the latest release of the metainfo: the Debian version, the release's description and date.
function(velmora_debian_changelog out)
  velmora_latest_release(version date note)
  execute_process(COMMAND date --utc --rfc-email --date "${date} 12:00"
                  OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # The note as an item of the entry: lines of at most 76 characters, the first after "  * ",
  # the others indented by four spaces.
  set(lines "")
  set(line "")
  string(REPLACE " " ";" words "${note}")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 72)
      string(APPEND lines "${line}\n    ")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND lines "${line}")
  file(WRITE ${out}.txt
       "velmora (${VELMORA_DEB_VERSION}) unstable; urgency=medium\n\n"
       "  * ${lines}\n\n"
       " -- ${VELMORA_PACKAGE_MAINTAINER}  ${stamp}\n")
endfunction()

if(VELMORA_GUI AND UNIX AND NOT APPLE)
  set(VELMORA_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
  velmora_debian_changelog(${CMAKE_BINARY_DIR}/debian/changelog.Debian)
  velmora_gzip(${CMAKE_BINARY_DIR}/debian/changelog.Debian.txt ${VELMORA_DEB_CHANGELOG})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora compares a text with a plain text file of the words you already know\n"
    "(the dictionary file) and lists the words of the text that are not in it,\n"
    "ticked, in the order in which they first occur. After a review, the ticked\n"
    "words are appended to the end of the dictionary file.\n"
    ".\n"
    "The package holds two programs built from the same parts: velmora and\n"
    "velmora-0.5.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMORA_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velmora.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The "View file" buttons hand the file to the desktop's default application through
# xdg-open; without it they do nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# The staging tree gets the copyright file and the changelog, and the programs are stripped
# there as Debian strips them (CPack's own stripping leaves the .comment sections).
set(CPACK_STRIP_FILES OFF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/stage.cmake.in
               ${CMAKE_BINARY_DIR}/debian/stage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian/stage.cmake)
# ---- End of the Debian package ---------------------------------------------------------------

# ---------------------------------------------------------------------------------------------
# Windows: the install folder is the portable folder (the two programs with the DLLs and Qt
# plugins they load, and the licence texts), and the NSIS installer is made from it.
if(VELMORA_GUI AND WIN32)
  include(VelmoraWindowsPackaging)
endif()

include(CPack)
