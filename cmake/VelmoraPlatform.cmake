# SPDX-License-Identifier: MIT
# What each program needs from the platform it runs on: on Windows the resource file (icon,
# version information, the manifest asking for version 6 of the common controls), on Linux
# the desktop entry and the AppStream metainfo that are installed beside it.
include_guard(GLOBAL)

set(VELMORA_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})

# The sizes in which the program icon is rendered from resources/velmora.svg into
# resources/hicolor/ (scripts/render-icons.sh): the window carries all of them, and the Linux
# install puts each into the hicolor icon theme.
set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VELMORA_ICON_FILES)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  list(APPEND VELMORA_ICON_FILES
       ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/org.velmora.Velmora.png)
endforeach()

# velmora_windows_resources(<program> <id> <title> <description> <var>): writes the resource
# file of <program> (and its manifest) into the build tree and stores the sources a target
# must add in <var>.
function(velmora_windows_resources program id title description var)
  set(VELMORA_NAME ${program})
  set(VELMORA_DESKTOP_ID ${id})
  set(VELMORA_TITLE ${title})
  set(VELMORA_DESCRIPTION ${description})
  set(VELMORA_ICON ${PROJECT_SOURCE_DIR}/resources/velmora.ico)
  set(VELMORA_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  string(REPLACE "." "," VELMORA_VERSION_COMMAS "${VELMORA_VERSION4}")

  set(out ${CMAKE_BINARY_DIR}/windows/${program})
  set(manifest ${out}/${program}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/velmora.manifest.in ${manifest} @ONLY)
  if(MSVC)
    # The MSVC linker merges a .manifest source into the manifest it writes itself; a second
    # one in the resource file would collide with it.
    set(VELMORA_RC_MANIFEST "")
    set(sources ${out}/${program}.rc ${manifest})
  else()
    # 1 = the manifest the loader applies to the process, 24 = RT_MANIFEST.
    set(VELMORA_RC_MANIFEST "1 24 \"${manifest}\"")
    set(sources ${out}/${program}.rc)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/velmora.rc.in ${out}/${program}.rc @ONLY)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# velmora_linux_desktop_files(<id>): installs the desktop entry and the metainfo named <id>.
function(velmora_linux_desktop_files id)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()

# velmora_qt_translations(<var>): the folder of Qt's translations of its own texts
# (qtbase_*.qm) that a Windows build puts into translations\ beside the programs: the Qt
# build's own when it has them, else Debian's of the same Qt (qt6-translations-l10n), as a Qt
# for mingw-w64 built from Debian's qt6-base has none. A .qm file is the same on every platform.
function(velmora_qt_translations var)
  get_filename_component(prefix "${Qt6_DIR}/../../.." ABSOLUTE)
  if(EXISTS "${prefix}/translations/qtbase_de.qm")
    set(${var} "${prefix}/translations" PARENT_SCOPE)
  else()
    set(${var} /usr/share/qt6/translations PARENT_SCOPE)
  endif()
endfunction()
