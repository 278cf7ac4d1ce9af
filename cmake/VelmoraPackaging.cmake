# SPDX-License-Identifier: MIT
# The shared data the two programs install on Linux (the icon) and the Debian package made
# from the install rules: cpack -G DEB in a build folder. Its dependencies come from the
# programs' own libraries through dpkg-shlibdeps. On Windows: the programs' DLLs, plugins and
# licence texts, and the NSIS installer (cpack -G NSIS), in the section at the end.
include_guard(GLOBAL)
include(GNUInstallDirs)

if(VELMORA_GUI AND UNIX AND NOT APPLE)
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora.png
          DESTINATION ${icons}/32x32/apps RENAME org.velmora.Velmora.png)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora@2x.png
          DESTINATION ${icons}/64x64/apps RENAME org.velmora.Velmora.png)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora.svg
          DESTINATION ${icons}/scalable/apps RENAME org.velmora.Velmora.svg)
endif()

set(VELMORA_PACKAGE_MAINTAINER "Velmora developers <velmora@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the words of a text that you do not know yet")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora compares a text with a plain text file of the words you already know (the\n"
    "dictionary file) and lists the words of the text that are not in it, ticked, in the\n"
    "order in which they first occur. After a review, the ticked words are appended to the\n"
    "end of the dictionary file. The package holds two programs built from the same parts:\n"
    "velmora and velmora-0.5.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The "View file" buttons hand the file to the desktop's default application through
# xdg-open; without it they do nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

# ---------------------------------------------------------------------------------------------
# Windows: the install folder is the portable folder (the two programs with the DLLs and Qt
# plugins they load, and the licence texts), and the NSIS installer is made from it.
if(VELMORA_GUI AND WIN32)
  include(VelmoraWindowsPackaging)
endif()

include(CPack)
