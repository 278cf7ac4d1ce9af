# SPDX-License-Identifier: MIT
# Install-time script of the Windows build: copies next to the installed programs exactly the
# DLLs that they and their Qt plugins load, found by reading the import tables (objdump -p)
# one DLL after another, and strips them when the install strips. Set by the install rule that runs it:
#   VELMORA_DEPLOY_EXECUTABLES, VELMORA_DEPLOY_MODULES  paths below the install prefix
#   VELMORA_DEPLOY_DIRECTORIES                          where the DLLs are looked for
#   VELMORA_DEPLOY_OBJDUMP, VELMORA_DEPLOY_STRIP        the target's binutils
# DLLs found in none of the folders are the system's own (kernel32, user32, ...).
cmake_policy(VERSION 3.25)
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
list(TRANSFORM VELMORA_DEPLOY_EXECUTABLES PREPEND "${prefix}/")
list(TRANSFORM VELMORA_DEPLOY_MODULES PREPEND "${prefix}/")

# Every folder's DLLs by lower-case name: Windows matches DLL names without regard to case.
foreach(dir IN LISTS VELMORA_DEPLOY_DIRECTORIES)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT DEFINED found_${name})
      set(found_${name} "${dll}")
    endif()
  endforeach()
endforeach()

# The DLLs named in the import tables, and theirs in turn.
set(resolved "")
set(system "")
set(queue ${VELMORA_DEPLOY_EXECUTABLES} ${VELMORA_DEPLOY_MODULES})
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND "${VELMORA_DEPLOY_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    if(DEFINED found_${name})
      if(NOT found_${name} IN_LIST resolved)
        list(APPEND resolved "${found_${name}}")
        list(APPEND queue "${found_${name}}")
      endif()
    elseif(NOT name IN_LIST system)
      list(APPEND system "${name}")
    endif()
  endforeach()
endwhile()
if(NOT resolved)
  message(FATAL_ERROR "No DLLs found for ${VELMORA_DEPLOY_EXECUTABLES}")
endif()
list(SORT system)
message(STATUS "System DLLs (not copied): ${system}")

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELMORA_DEPLOY_DESTINATION}"
  TYPE SHARED_LIBRARY FILES ${resolved})
if(CMAKE_INSTALL_DO_STRIP)
  foreach(dll IN LISTS resolved)
    get_filename_component(name "${dll}" NAME)
    execute_process(COMMAND "${VELMORA_DEPLOY_STRIP}" --strip-unneeded
      "${prefix}/${VELMORA_DEPLOY_DESTINATION}/${name}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  foreach(module IN LISTS VELMORA_DEPLOY_MODULES)
    execute_process(COMMAND "${VELMORA_DEPLOY_STRIP}" --strip-unneeded "${module}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

# Qt's translations of its own texts (the file dialog, the buttons of the message boxes): the
# .qm files of Qt's base module, one for each language Qt has them in, into translations\
# beside the programs, where they look for them at start. A .qm file is the same on every
# platform; VELMORA_DEPLOY_TRANSLATIONS names the folder they come from.
if(VELMORA_DEPLOY_TRANSLATIONS)
  file(GLOB translations "${VELMORA_DEPLOY_TRANSLATIONS}/qtbase_*.qm")
  if(NOT translations)
    message(FATAL_ERROR "No Qt translations (qtbase_*.qm) in ${VELMORA_DEPLOY_TRANSLATIONS}")
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELMORA_DEPLOY_DESTINATION}/translations"
    TYPE FILE FILES ${translations})
endif()
