// SPDX-License-Identifier: MIT
// warm_memory MIB: takes a block of MIB mebibytes as the word lists' large arrays do, has all its
// pages handed out, and exits. bench/compare.sh runs it (untimed) right before each timed
// command, on the same processor, so that each command is handed memory that was in use a moment
// before. A virtual machine with free page reporting gives the memory freed a few seconds
// earlier back to its host, and handing that out again costs it many times more: here 505 MiB
// took 0.45-1.52 s of system time after 4 idle seconds, 0.02-0.03 s right after this tool had
// run. Without it, what a timed run pays for its memory depends on how much the run before it
// freed, and how long ago.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "WordStore.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long mib = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || mib == 0 || mib > (1ul << 20)) {
    std::fprintf(stderr, "usage: warm_memory MIB (1 to 1048576)\n");
    return 2;
  }
  // A block of the kind the word lists' large arrays take (huge-page aligned, huge pages
  // offered), so that what it frees is what they are handed next.
  namespace block = velmora::detail::block;
  const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
  void* p = nullptr;
  try {
    p = block::AllocateZeroed(bytes);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "warm_memory: not enough memory for %lu MiB\n", mib);
    return 1;
  }
  block::Populate(p, bytes);
  // Populate does nothing on older kernels: a write to every page hands them out there too.
  volatile unsigned char* bytesAt = static_cast<unsigned char*>(p);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t i = 0; i < bytes; i += page) bytesAt[i] = 1;
  block::Free(p, bytes);
  return 0;
}
