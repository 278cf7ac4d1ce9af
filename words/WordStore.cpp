// SPDX-License-Identifier: MIT
#include "WordStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define VELMORA_WORDS_MMAP 1
#endif

namespace velmora::detail::block {

namespace {

#ifdef VELMORA_WORDS_MMAP
constexpr std::size_t kHugePage = std::size_t{1} << 21;

std::size_t PageRounded(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

bool IsLarge(std::size_t bytes) { return bytes >= kLargeBlock; }

// The length of the mapping of a large block of `bytes`: whole huge pages for a block of half
// a huge page or more, else whole pages. The part of a block past its last whole huge page
// would be made of small pages, and on many systems (virtual machines above all) a small page
// costs several times more to hand out per byte than a huge one, and one page fault each; so
// such a block takes whole huge pages, which it fills at least half (the last one is handed
// out only when touched), and grows within them without a remap. A smaller block keeps small
// pages: a huge page would cost more than it saves.
std::size_t MappedLength(std::size_t bytes) {
  const std::size_t length = PageRounded(bytes);
  if (length < kHugePage / 2) return length;
  return (length + kHugePage - 1) & ~(kHugePage - 1);
}

// Offers transparent huge pages for the whole mapping at p. The advice covers every page of
// the mapping, so that it stays one mapping of one kind: advice on part of it would split it,
// and a later mremap over the parts would fail.
void AdviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  ::madvise(p, MappedLength(bytes), MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// A mapping of `bytes` zeroed bytes (MappedLength), 2 MiB-aligned when it spans a huge page.
void* Map(std::size_t bytes) {
  const std::size_t length = MappedLength(bytes);
  const std::size_t slack = length >= kHugePage ? kHugePage : 0;
  void* raw =
      ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto* p = static_cast<char*>(raw);
  if (slack > 0) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::size_t head = ((at + kHugePage - 1) & ~(kHugePage - 1)) - at;
    if (head > 0) ::munmap(p, head);
    if (slack - head > 0) ::munmap(p + head + length, slack - head);
    p += head;
  }
  AdviseHugePages(p, length);
  return p;
}
#endif

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
#ifdef VELMORA_WORDS_MMAP
  if (IsLarge(bytes)) return Map(bytes);
#endif
  void* p = std::calloc(1, bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

#ifdef VELMORA_WORDS_MMAP
namespace {
// The block at p of `bytes` bytes, copied into a fresh block of `newBytes` and freed.
void* Moved(void* p, std::size_t bytes, std::size_t newBytes) {
  void* fresh = AllocateZeroed(newBytes);
  std::memcpy(fresh, p, bytes < newBytes ? bytes : newBytes);
  Free(p, bytes);
  return fresh;
}
}  // namespace
#endif

void* Resize(void* p, std::size_t bytes, std::size_t newBytes) {
  if (p == nullptr || bytes == 0) return AllocateZeroed(newBytes);
#ifdef VELMORA_WORDS_MMAP
  if (IsLarge(bytes) && IsLarge(newBytes)) {
    const std::size_t length = MappedLength(bytes);
    const std::size_t newLength = MappedLength(newBytes);
    // The bytes a shrinking block gives back and keeps mapped are zeroed, so that nothing
    // past a block's end is ever written: room regained later comes zeroed, as new pages do.
    if (newBytes < bytes)
      std::memset(static_cast<char*>(p) + newBytes, 0, std::min(bytes, newLength) - newBytes);
    if (newLength == length) return p;
    void* moved = ::mremap(p, length, newLength, MREMAP_MAYMOVE);
    if (moved != MAP_FAILED) {
      if (newLength > length) AdviseHugePages(moved, newLength);
      return moved;
    }
    // The pages could not be remapped: a fresh block and a copy do the same.
    return Moved(p, bytes, newBytes);
  }
  if (IsLarge(bytes) || IsLarge(newBytes)) return Moved(p, bytes, newBytes);
#endif
  void* resized = std::realloc(p, newBytes);
  if (resized == nullptr) throw std::bad_alloc();
  return resized;
}

void* ResizeZeroed(void* p, std::size_t bytes, std::size_t newBytes) {
  void* resized = Resize(p, bytes, newBytes);
#ifdef VELMORA_WORDS_MMAP
  // A large block is a mapping: its new pages, or the fresh block it was copied into, come
  // zeroed, and nothing past `bytes` was written.
  if (IsLarge(newBytes)) return resized;
#endif
  if (newBytes > bytes) std::memset(static_cast<char*>(resized) + bytes, 0, newBytes - bytes);
  return resized;
}

void Populate(void* p, std::size_t bytes) noexcept {
#if defined(VELMORA_WORDS_MMAP) && defined(MADV_POPULATE_WRITE)
  // madvise takes whole pages: the pages that lie wholly inside the range.
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}

void Free(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
#ifdef VELMORA_WORDS_MMAP
  if (IsLarge(bytes)) {
    ::munmap(p, MappedLength(bytes));
    return;
  }
#endif
  (void)bytes;
  std::free(p);
}

}  // namespace velmora::detail::block
