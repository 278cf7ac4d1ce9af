# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour, which
# std::thread and GoogleTest need). Programs are linked statically so that they run under
# Wine, or on Windows, without the compiler's DLLs beside them. Qt, and whatever links Qt, pass
# -DVELMORA_MINGW_STATIC_RUNTIME=OFF instead: the Qt DLLs use the compiler's runtime DLLs
# (libstdc++-6, libgcc_s_seh-1, libwinpthread-1), and one copy of the runtime serves the whole
# process.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)

option(VELMORA_MINGW_STATIC_RUNTIME "Link the compiler's runtime into each program" ON)
if(VELMORA_MINGW_STATIC_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Headers, libraries and packages come from the cross prefix (and from whatever the caller
# adds to CMAKE_FIND_ROOT_PATH, such as a cross-built GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine: CTest and GoogleTest's discovery start them through it.
find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE})
endif()
