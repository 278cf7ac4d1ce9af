# SPDX-License-Identifier: MIT
# End-to-end test of the developer tool wordlist: its output and its exit codes.
#   cmake -DWORDLIST=path/to/wordlist [-DWORDLIST_UNSANITIZED=path/to/wordlist] \
#     -DWORK=scratch/folder -P wordlist_test.cmake
# WORDLIST_UNSANITIZED, a build of the tool without sanitizers, is run under a memory limit.
if(NOT WORDLIST OR NOT WORK)
  message(FATAL_ERROR "pass -DWORDLIST=... and -DWORK=...")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# expect(NAME EXIT code STDOUT text STDERR text ARGS args...)
function(expect name)
  cmake_parse_arguments(E "" "EXIT;STDOUT;STDERR" "ARGS" ${ARGN})
  execute_process(COMMAND "${WORDLIST}" ${E_ARGS}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(ok TRUE)
  if(NOT code STREQUAL E_EXIT)
    set(ok FALSE)
  endif()
  if(DEFINED E_STDOUT AND NOT out STREQUAL E_STDOUT)
    set(ok FALSE)
  endif()
  if(DEFINED E_STDERR AND NOT err STREQUAL E_STDERR)
    set(ok FALSE)
  endif()
  if(ok)
    message(STATUS "ok: ${name}")
  else()
    message(SEND_ERROR "FAILED: ${name}\n  exit: [${code}], expected [${E_EXIT}]\n"
      "  stdout: [${out}]\n  expected: [${E_STDOUT}]\n"
      "  stderr: [${err}]\n  expected: [${E_STDERR}]")
  endif()
endfunction()

string(ASCII 26 ctrl_z)
file(WRITE "${WORK}/text.txt"
  "Don't STOP, don't!\r\nThe the THE tHe e-mail abc123def x y z ''\nZebra${ctrl_z} hidden words")
file(WRITE "${WORK}/dict.txt" "the STOP\nmail zebra")
file(WRITE "${WORK}/empty.txt" "")
file(WRITE "${WORK}/name with spaces.txt" "last word at the end")

expect("extract: words in order of first occurrence, folded, up to byte 26"
  EXIT 0 STDERR "" STDOUT "don't\nstop\nthe\nmail\nabc\ndef\n''\nzebra\n"
  ARGS extract "${WORK}/text.txt")
expect("unknown: the words not in the dictionary, in order"
  EXIT 0 STDERR "" STDOUT "don't\nabc\ndef\n''\n"
  ARGS unknown "${WORK}/dict.txt" "${WORK}/text.txt")
expect("unknown against itself: nothing"
  EXIT 0 STDERR "" STDOUT ""
  ARGS unknown "${WORK}/text.txt" "${WORK}/text.txt")
expect("extract --occurrences: the same words as without"
  EXIT 0 STDERR "" STDOUT "don't\nstop\nthe\nmail\nabc\ndef\n''\nzebra\n"
  ARGS --occurrences extract "${WORK}/text.txt")
expect("unknown --occurrences: the same words as without"
  EXIT 0 STDERR "" STDOUT "don't\nabc\ndef\n''\n"
  ARGS --occurrences unknown "${WORK}/dict.txt" "${WORK}/text.txt")
expect("extract: an empty file has no words"
  EXIT 0 STDERR "" STDOUT "" ARGS extract "${WORK}/empty.txt")
expect("extract: a name with spaces, the last word without a separator"
  EXIT 0 STDERR "" STDOUT "last\nword\nat\nthe\nend\n" ARGS extract "${WORK}/name with spaces.txt")
# The output is copied in pieces: words longer than what follows a piece, and more than one
# piece of short words between them.
string(REPEAT "k" 70000 long)
string(REPEAT "m" 65535 room)
string(REPEAT "ab cd ef gh ij kl mn op qr st uv wx yz " 1000 shorts)
file(WRITE "${WORK}/pieces.txt" "")
set(expected "")
foreach(i RANGE 30)
  string(REPEAT "q" ${i} tail)
  file(APPEND "${WORK}/pieces.txt" "${long}${tail} ${room}${tail} ${shorts} go${tail}\n")
  string(APPEND expected "${long}${tail}\n${room}${tail}\n")
  if(i EQUAL 0)
    string(APPEND expected "ab\ncd\nef\ngh\nij\nkl\nmn\nop\nqr\nst\nuv\nwx\nyz\n")
  endif()
  string(APPEND expected "go${tail}\n")
endforeach()
expect("extract: words of every length around the size of a piece of output"
  EXIT 0 STDERR "" STDOUT "${expected}" ARGS extract "${WORK}/pieces.txt")

expect("extract: a missing file"
  EXIT 1 STDOUT "" STDERR "File not found.\n" ARGS extract "${WORK}/missing.txt")
expect("unknown: a missing dictionary"
  EXIT 1 STDOUT "" STDERR "File not found.\n" ARGS unknown "${WORK}/missing.txt" "${WORK}/text.txt")
expect("unknown: a missing text"
  EXIT 1 STDOUT "" STDERR "File not found.\n" ARGS unknown "${WORK}/dict.txt" "${WORK}/missing.txt")
expect("extract: a folder"
  EXIT 1 STDOUT "" STDERR "File access denied.\n" ARGS extract "${WORK}")
expect("extract: a path through a file"
  EXIT 1 STDOUT "" STDERR "Invalid filename.\n" ARGS extract "${WORK}/text.txt/x")

expect("usage: no command" EXIT 2 STDOUT "")
expect("usage: unknown command" EXIT 2 STDOUT "" ARGS count "${WORK}/text.txt")
expect("usage: extract without a file" EXIT 2 STDOUT "" ARGS extract)
expect("usage: unknown with one file" EXIT 2 STDOUT "" ARGS unknown "${WORK}/dict.txt")
expect("usage: extract with two files" EXIT 2 STDOUT "" ARGS extract "${WORK}/dict.txt" "${WORK}/text.txt")

# Memory that runs out: one word of 16 MiB under a limit of 32 MiB of address space.
find_program(PRLIMIT prlimit)
if(WORDLIST_UNSANITIZED AND PRLIMIT)
  string(REPEAT "w" 1048576 mib)
  file(WRITE "${WORK}/one long word.txt" "")
  foreach(i RANGE 1 16)
    file(APPEND "${WORK}/one long word.txt" "${mib}")
  endforeach()
  execute_process(COMMAND "${PRLIMIT}" --as=33554432 "${WORDLIST_UNSANITIZED}" extract
      "${WORK}/one long word.txt"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 1 AND out STREQUAL "" AND err STREQUAL "Out of memory.\n")
    message(STATUS "ok: extract: memory runs out")
  else()
    message(SEND_ERROR "FAILED: extract: memory runs out\n  exit [${code}], expected [1]\n"
      "  stdout [${out}]\n  stderr [${err}], expected [Out of memory.\n]")
  endif()
else()
  message(STATUS "skipped: extract: memory runs out (no prlimit or no unsanitized build)")
endif()

# --stats adds one line on standard error and leaves the output alone.
execute_process(COMMAND "${WORDLIST}" --stats extract "${WORK}/dict.txt"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code EQUAL 0 AND out STREQUAL "the\nstop\nmail\nzebra\n"
   AND err MATCHES "^stats: words=4 seconds=[0-9.]+ peak_memory_kib=-?[0-9]+\n$")
  message(STATUS "ok: --stats")
else()
  message(SEND_ERROR "FAILED: --stats\n  exit [${code}]\n  stdout [${out}]\n  stderr [${err}]")
endif()

file(REMOVE_RECURSE "${WORK}")
