# SPDX-License-Identifier: MIT
# The Windows install folder and the NSIS installer made from it.
#
# The install folder holds velmora.exe and velmora-0.5.exe at its top, the Qt DLLs and the
# compiler's runtime DLLs beside them (copied at install time from what the programs and the
# plugins import, cmake/VelmoraWindowsDeploy.cmake), the platforms\ and styles\ plugins, Qt's
# translations in translations\, and the licence texts. `cmake --install <build> --prefix
# <build>/dist --strip` makes the portable folder; the target `installer` the installer made
# from it: a per-user install (no administrator rights) into %LOCALAPPDATA%\Programs\Velmora
# with Start-menu shortcuts, an uninstaller and an entry in "Apps and features".
include_guard(GLOBAL)

get_filename_component(VELMORA_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)

# ---- Plugins, DLLs and licence texts ----
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

if(MINGW AND CMAKE_OBJDUMP AND CMAKE_STRIP)
  # Where the DLLs come from: Qt's bin folder and the folders of the compiler's runtime DLLs.
  set(dirs "${VELMORA_QT_PREFIX}/bin")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
      get_filename_component(dir "${found}" DIRECTORY)
      list(APPEND dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  velmora_qt_translations(translations)  # cmake/VelmoraPlatform.cmake
  set(bindir "${CMAKE_INSTALL_BINDIR}")
  install(CODE "
    set(VELMORA_DEPLOY_DESTINATION \"${bindir}\")
    set(VELMORA_DEPLOY_EXECUTABLES \"${bindir}/velmora.exe;${bindir}/velmora-0.5.exe\")
    set(VELMORA_DEPLOY_MODULES \"${bindir}/platforms/qwindows.dll;${bindir}/styles/qwindowsvistastyle.dll\")
    set(VELMORA_DEPLOY_DIRECTORIES \"${dirs}\")
    set(VELMORA_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(VELMORA_DEPLOY_STRIP \"${CMAKE_STRIP}\")
    set(VELMORA_DEPLOY_TRANSLATIONS \"${translations}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelmoraWindowsDeploy.cmake)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME LICENSE.txt)
# Qt is used under the LGPL: its licence texts, and where its source comes from, when the Qt
# build carries them (scripts/windows-qt.sh puts them into licenses/).
if(EXISTS "${VELMORA_QT_PREFIX}/licenses")
  install(DIRECTORY "${VELMORA_QT_PREFIX}/licenses/" DESTINATION ${CMAKE_INSTALL_BINDIR}/licenses/Qt)
endif()
# The compiler's runtime DLLs (libstdc++, libgcc, winpthreads) and their licences, as Debian
# ships them with the cross compiler.
foreach(pair "mingw-w64-common;mingw-w64-runtime" "gcc-mingw-w64-base;gcc-runtime")
  list(GET pair 0 package)
  list(GET pair 1 name)
  if(CMAKE_CROSSCOMPILING AND EXISTS /usr/share/doc/${package}/copyright)
    install(FILES /usr/share/doc/${package}/copyright
            DESTINATION ${CMAKE_INSTALL_BINDIR}/licenses RENAME ${name}.txt)
  endif()
endforeach()

# ---- The NSIS installer ----
# Made from the portable folder itself, so that it installs exactly the files the zip holds
# (cmake/VelmoraWindowsInstaller.cmake, packaging/windows/*.nsi):
#   cmake --install <build> --prefix <build>/dist --strip
#   cmake --build <build> --target installer       -> <build>/Velmora-<version>-setup.exe
find_program(VELMORA_MAKENSIS makensis)
set(VELMORA_WINDOWS_DIST ${CMAKE_BINARY_DIR}/dist CACHE PATH "The portable folder the installer is made from")
if(VELMORA_MAKENSIS)
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -DVELMORA_DIST=${VELMORA_WINDOWS_DIST}
            -DVELMORA_OUTPUT=${CMAKE_BINARY_DIR}/Velmora-${PROJECT_VERSION}-setup.exe
            -DVELMORA_VERSION=${PROJECT_VERSION} -DVELMORA_MAKENSIS=${VELMORA_MAKENSIS}
            -DVELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/VelmoraWindowsInstaller.cmake
    COMMENT "The installer from ${VELMORA_WINDOWS_DIST}" VERBATIM)
endif()
