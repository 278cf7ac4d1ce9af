// SPDX-License-Identifier: MIT
// warm_memory MIB: maps MIB mebibytes, offers them transparent huge pages as the word lists'
// large blocks do, writes to every page, and exits. bench/compare.sh runs it (untimed) right
// before each timed command, on the same processor, so that each command is handed memory that
// was in use a moment before. A virtual machine with free page reporting gives the memory freed
// a few seconds earlier back to its host, and handing that out again costs it many times more:
// here 505 MiB took 0.63-1.52 s of system time after 4 idle seconds, 0.02-0.03 s right after
// this tool had run. Without it, what a timed run pays for its memory depends on how much the
// run before it freed, and how long ago.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long mib = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || mib == 0 || mib > (1ul << 20)) {
    std::fprintf(stderr, "usage: warm_memory MIB (1 to 1048576)\n");
    return 2;
  }
  // 2 MiB more than asked for, so that the pages written start at a huge page's boundary.
  constexpr std::size_t kHugePage = std::size_t{1} << 21;
  const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
  void* raw = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    std::fprintf(stderr, "warm_memory: %s\n", std::strerror(errno));
    return 1;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  auto* p = reinterpret_cast<unsigned char*>((at + kHugePage - 1) & ~(kHugePage - 1));
#ifdef MADV_HUGEPAGE
  ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
  volatile unsigned char* bytesAt = p;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t i = 0; i < bytes; i += page) bytesAt[i] = 1;
  return 0;
}
