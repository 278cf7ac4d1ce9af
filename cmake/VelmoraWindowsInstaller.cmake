# SPDX-License-Identifier: MIT
# Makes the Windows installer from the portable folder, so that it installs exactly the files
# of that folder (the same that its zip holds), byte for byte:
#   cmake -DVELMORA_DIST=<dist> -DVELMORA_OUTPUT=<setup.exe> -DVELMORA_VERSION=<1.2.3>
#         -DVELMORA_MAKENSIS=<makensis> -DVELMORA_SOURCE_DIR=<source> -P VelmoraWindowsInstaller.cmake
# Writes, beside the installer, installer/files.nsh (the folder's files and folders as NSIS
# macros, and their size for "Apps and features"), installer/Uninstall.exe
# (packaging/windows/uninstall.nsi) and then the installer itself (packaging/windows/setup.nsi).
cmake_policy(VERSION 3.25)
foreach(var VELMORA_DIST VELMORA_OUTPUT VELMORA_VERSION VELMORA_MAKENSIS VELMORA_SOURCE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${VELMORA_DIST}/velmora.exe")
  message(FATAL_ERROR "${VELMORA_DIST} holds no velmora.exe: install into it first "
                      "(cmake --install <build> --prefix ${VELMORA_DIST} --strip)")
endif()
get_filename_component(dist "${VELMORA_DIST}" ABSOLUTE)
get_filename_component(output "${VELMORA_OUTPUT}" ABSOLUTE)
get_filename_component(work "${output}" DIRECTORY)
set(work "${work}/installer")
set(windows "${VELMORA_SOURCE_DIR}/packaging/windows")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# An NSIS string: `$` starts a variable there. Windows forbids `"` in file names anyway.
function(velmora_nsis_string out text)
  if(text MATCHES "[\"\r\n]")
    message(FATAL_ERROR "${dist}: a file name NSIS cannot quote: ${text}")
  endif()
  string(REPLACE "$" "$$" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dist}" "${dist}/*")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${dist}" "${dist}/*")
list(SORT files)
set(directories "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${dist}/${entry}")
    list(APPEND directories "${entry}")
  endif()
endforeach()
list(SORT directories)  # parents before their children
if("Uninstall.exe" IN_LIST files)
  message(FATAL_ERROR "${dist} holds an Uninstall.exe: the installer adds its own")
endif()

set(kib 0)
set(file_lines "")
foreach(file IN LISTS files)
  file(SIZE "${dist}/${file}" size)
  math(EXPR kib "${kib} + (${size} + 1023) / 1024")
  string(REPLACE "/" "\\" name "${file}")
  velmora_nsis_string(name "${name}")
  velmora_nsis_string(source "${dist}/${file}")
  string(APPEND file_lines "  !insertmacro \${macro} \"${name}\" \"${source}\"\n")
endforeach()
set(directory_lines "")
set(reversed_lines "")
foreach(directory IN LISTS directories)
  string(REPLACE "/" "\\" name "${directory}")
  velmora_nsis_string(name "${name}")
  string(APPEND directory_lines "  !insertmacro \${macro} \"${name}\"\n")
  string(PREPEND reversed_lines "  !insertmacro \${macro} \"${name}\"\n")
endforeach()

# The uninstaller first: it carries the list, and the installer carries it.
function(velmora_write_files size_kib)
  file(WRITE "${work}/files.nsh" "; Made by cmake/VelmoraWindowsInstaller.cmake from ${dist}.
; VELMORA_FILES <macro>: <macro> \"<name in the install folder>\" \"<file to pack>\", file by file.
; VELMORA_DIRECTORIES[_REVERSED] <macro>: <macro> \"<folder>\", parents first (last).
!define VELMORA_SIZE_KB ${size_kib}
!macro VELMORA_FILES macro
${file_lines}!macroend
!macro VELMORA_DIRECTORIES macro
${directory_lines}!macroend
!macro VELMORA_DIRECTORIES_REVERSED macro
${reversed_lines}!macroend
")
endfunction()

function(velmora_makensis script outfile)
  execute_process(
    COMMAND "${VELMORA_MAKENSIS}" -V2 -WX -NOCD
            "-DVELMORA_SOURCE_DIR=${windows}" "-DVELMORA_VERSION=${VELMORA_VERSION}"
            "-DVELMORA_FILES=${work}/files.nsh" "-DVELMORA_ICON=${VELMORA_SOURCE_DIR}/resources/velmora.ico"
            "-DVELMORA_LICENSE=${VELMORA_SOURCE_DIR}/LICENSE" "-DVELMORA_UNINSTALLER=${work}/Uninstall.exe"
            "-DVELMORA_OUTFILE=${outfile}" "${windows}/${script}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS "${outfile}")
    message(FATAL_ERROR "makensis ${script} failed (${result})")
  endif()
endfunction()

velmora_write_files(0)
velmora_makensis(uninstall.nsi "${work}/Uninstall.exe")
file(SIZE "${work}/Uninstall.exe" size)
math(EXPR kib "${kib} + (${size} + 1023) / 1024")
velmora_write_files(${kib})
file(REMOVE "${output}")
velmora_makensis(setup.nsi "${output}")
message(STATUS "${output}: ${kib} KiB installed")
