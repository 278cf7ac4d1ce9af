# SPDX-License-Identifier: MIT
# The shared data the two programs install on Linux (the icon, the manual pages); the Debian
# package is made from these install rules by debian/rules. On Windows: the programs' DLLs,
# plugins and licence texts, and the NSIS installer (the target `installer`), in the section at
# the end.
include_guard(GLOBAL)

# velmora_latest_release(<version-var> <date-var> <note-var>): the newest release in the
# metainfo: its version (which must be the project's, and the upstream version of the newest
# entry of debian/changelog), its date and its description, the account of the release that
# the manual pages are dated and versioned by.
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
  set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  file(STRINGS ${changelog} first LIMIT_COUNT 1)
  if(NOT first MATCHES "^velmora \\(([^)-]+)-[^)]+\\) ")
    message(FATAL_ERROR "${changelog}: the first line names no Debian version of velmora")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changelog}: the newest entry packages ${CMAKE_MATCH_1}, the "
                        "project's version is ${version}: add an entry for ${version}")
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
  # The sections both pages share (options, exit status, environment, files, messages).
  set(common ${PROJECT_SOURCE_DIR}/packaging/man/common.man)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${common})
  file(READ ${common} VELMORA_MAN_COMMON)
  string(STRIP "${VELMORA_MAN_COMMON}" VELMORA_MAN_COMMON)
  foreach(program velmora velmora-0.5)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${program}.1.in
                   ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
    velmora_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()

# ---------------------------------------------------------------------------------------------
# Windows: the install folder is the portable folder (the two programs with the DLLs and Qt
# plugins they load, Qt's translations and the licence texts), and the NSIS installer is made
# from it. (On Linux the Debian package is made from debian/ by dpkg-buildpackage.)
if(VELMORA_GUI AND WIN32)
  include(VelmoraWindowsPackaging)
endif()
