# SPDX-License-Identifier: MIT
# The Windows install folder and the NSIS installer made from it.
#
# The install folder holds velmora.exe and velmora-0.5.exe at its top, the Qt DLLs and the
# compiler's runtime DLLs beside them (copied at install time from what the programs and the
# plugins import, cmake/VelmoraWindowsDeploy.cmake), the platforms\ and styles\ plugins, Qt's
# translations in translations\, and the licence texts. `cmake --install <build> --prefix
# dist --strip` makes the portable folder; `cpack -G NSIS` the installer: a per-user install
# (no administrator rights) into %LOCALAPPDATA%\Programs\Velmora with Start-menu shortcuts, an
# uninstaller and an entry in "Apps and features".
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
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_FILE_NAME "Velmora-${PROJECT_VERSION}-setup")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmora)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Velmora)
set(CPACK_NSIS_PACKAGE_NAME Velmora)
set(CPACK_NSIS_DISPLAY_NAME "Velmora ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES velmora "Velmora" velmora-0.5 "Velmora 0.5")
set(CPACK_NSIS_INSTALLED_ICON_NAME velmora.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/velmora.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/velmora.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

# CPack's installer script makes a 32-bit installer, asks for administrator rights and
# installs for all users when the user is an administrator. Velmora's installer is a 64-bit
# program, as Velmora is, and installs for the user who runs it: the script is CPack's own
# with those places changed, and every change must find its place, so that a CPack whose
# script reads differently fails here instead of making another installer.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
foreach(change
    "; CPack install script designed for a nmake build|; CPack install script designed for a nmake build\n  Target amd64-unicode"
    "RequestExecutionLevel admin|RequestExecutionLevel user"
    "SetShellVarContext all|SetShellVarContext current"
    "StrCpy $SV_ALLUSERS \"AllUsers\"|StrCpy $SV_ALLUSERS \"JustMe\""
    "$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@|@CPACK_NSIS_INSTALL_ROOT@\\@CPACK_PACKAGE_INSTALL_DIRECTORY@"
    "HKLM \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall|HKCU \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
  string(FIND "${change}" "|" bar)
  string(SUBSTRING "${change}" 0 ${bar} from)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${change}" ${bar} -1 to)
  string(FIND "${template}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "CPack's NSIS.template.in has no '${from}'")
  endif()
  string(REPLACE "${from}" "${to}" template "${template}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${template}")
list(PREPEND CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)
