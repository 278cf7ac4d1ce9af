// SPDX-License-Identifier: MIT
// The words of a list, kept one after another in one buffer, with the end of each in a second
// one: two blocks of memory for any number of words instead of one object (and often one
// heap block) per word. Internal to the word lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>  // _mm_prefetch
#endif

namespace velmora::detail {

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
  (void)p;
#endif
}

// Blocks of memory for the large arrays of the word lists. On Linux a block of kLargeBlock
// bytes or more is mapped straight from the system: it comes zeroed and untouched pages cost
// nothing, it is 2 MiB-aligned and offered transparent huge pages (which save most of the
// page faults and much of the address translation of an array read at random), it grows by
// remapping its pages without moving bytes, and it goes back to the system when freed.
// Smaller blocks, and every block elsewhere, come from the C heap. Each function throws
// std::bad_alloc when the memory is not there, and then leaves the block as it was.
namespace block {
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 18;
// A zeroed block of `bytes` bytes (> 0).
void* AllocateZeroed(std::size_t bytes);
// The block at p of `bytes` bytes, grown or shrunk to `newBytes` (> 0), its first
// min(bytes, newBytes) bytes kept; the added bytes are not zeroed.
void* Resize(void* p, std::size_t bytes, std::size_t newBytes);
// The same, with the added bytes zeroed.
void* ResizeZeroed(void* p, std::size_t bytes, std::size_t newBytes);
void Free(void* p, std::size_t bytes) noexcept;
}  // namespace block

// A growable array of trivially copyable values in a block of its own (see block above).
// A failed allocation throws std::bad_alloc and leaves the array as it was.
template <typename T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodArray() = default;
  // `count` values, all bytes zero.
  explicit PodArray(std::size_t count) {
    if (count == 0) return;
    if (count > kMaxCount) throw std::bad_alloc();
    data_ = static_cast<T*>(block::AllocateZeroed(count * sizeof(T)));
    size_ = capacity_ = count;
  }
  ~PodArray() { block::Free(data_, capacity_ * sizeof(T)); }
  PodArray(PodArray&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  PodArray& operator=(PodArray&& other) noexcept {
    if (this != &other) {
      block::Free(data_, capacity_ * sizeof(T));
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  PodArray(const PodArray&) = delete;
  PodArray& operator=(const PodArray&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  void Reserve(std::size_t count) {
    if (count > capacity_) Reallocate(count);
  }
  // Room for `count` more values, growing by half of the capacity at least.
  void ReserveMore(std::size_t count) {
    if (capacity_ - size_ >= count) return;
    if (count > kMaxCount - size_) throw std::bad_alloc();
    const std::size_t grown = capacity_ + capacity_ / 2 + 16;
    Reallocate(grown > size_ + count && grown <= kMaxCount ? grown : size_ + count);
  }
  void PushBack(T value) {
    if (size_ == capacity_) ReserveMore(1);
    data_[size_++] = value;
  }
  void Append(const T* values, std::size_t count) {
    if (count == 0) return;
    ReserveMore(count);
    std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
  }
  // Appends the `count` values at `values`, copying 16 bytes at a time: the bytes after the
  // last value, up to the next multiple of 16, must be readable, and are written to the
  // capacity after the new end (where they are not part of the array).
  void AppendInBlocks(const T* values, std::size_t count) {
    static_assert(sizeof(T) == 1);
    const std::size_t blocks = (count + 15) / 16 * 16;
    ReserveMore(blocks);
    char* to = reinterpret_cast<char*>(data_ + size_);
    const char* from = reinterpret_cast<const char*>(values);
    for (std::size_t i = 0; i < blocks; i += 16) std::memcpy(to + i, from + i, 16);
    size_ += count;
  }
  // Grows the array to `count` values (more than its capacity); the new ones have all bytes
  // zero. A large block grows by remapping its pages, the new ones come zeroed.
  void GrowZeroed(std::size_t count) {
    if (count > kMaxCount) throw std::bad_alloc();
    data_ = static_cast<T*>(block::ResizeZeroed(data_, capacity_ * sizeof(T), count * sizeof(T)));
    size_ = capacity_ = count;
  }
  // Keeps the first `count` values (count <= size()).
  void Truncate(std::size_t count) { size_ = count; }
  // Gives back all unused capacity (keeps the block when a smaller one is not there).
  void ShrinkToFit() {
    if (size_ == capacity_ || size_ == 0) return;
    try {
      Reallocate(size_);
    } catch (const std::bad_alloc&) {
      // keeps the larger block
    }
  }
  // Gives back the unused capacity when much of it is unused.
  void ShrinkIfSparse() {
    if (size_ > 0 && capacity_ - size_ > size_ / 2 + 4096 / sizeof(T)) {
      try {
        Reallocate(size_);
      } catch (const std::bad_alloc&) {
        // keeps the larger block
      }
    }
  }

 private:
  static constexpr std::size_t kMaxCount = static_cast<std::size_t>(-1) / 4 / sizeof(T);

  void Reallocate(std::size_t count) {
    if (count > kMaxCount) throw std::bad_alloc();
    data_ = static_cast<T*>(block::Resize(data_, capacity_ * sizeof(T), count * sizeof(T)));
    capacity_ = count;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The words of a list in their order: word i is bytes_[start, ends_[i]), where start is the
// end of word i - 1 (0 for the first).
class WordStore {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.size() == 0; }
  std::string_view operator[](std::size_t i) const {
    const std::uint64_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_.data() + begin, static_cast<std::size_t>(ends_[i] - begin));
  }
  // Hints to fetch where word i ends and starts, then (once that is there) its bytes.
  void PrefetchEnds(std::size_t i) const { Prefetch(&ends_[i == 0 ? 0 : i - 1]); }
  void PrefetchBytes(std::size_t i) const { Prefetch(bytes_.data() + (i == 0 ? 0 : ends_[i - 1])); }

  // All bytes of all words, one after another.
  std::size_t ByteCount() const { return bytes_.size(); }

  // Appends `word`, whose bytes must not lie in this store.
  void Add(std::string_view word) {
    ends_.ReserveMore(1);
    bytes_.Append(word.data(), word.size());
    ends_.PushBack(bytes_.size());
  }
  // The same for a word whose bytes are followed by readable ones up to the next multiple of
  // 16 (a word in a padded read buffer): short words are copied without a call.
  void AddPadded(std::string_view word) {
    ends_.ReserveMore(1);
    bytes_.AppendInBlocks(word.data(), word.size());
    ends_.PushBack(bytes_.size());
  }
  void Reserve(std::size_t words, std::size_t bytes) {
    ends_.Reserve(words);
    bytes_.Reserve(bytes);
  }
  void ShrinkIfSparse() {
    ends_.ShrinkIfSparse();
    bytes_.ShrinkIfSparse();
  }
  void Clear() {
    ends_.Truncate(0);
    bytes_.Truncate(0);
  }

  // Removes word i; the later words move down one.
  void Erase(std::size_t i) {
    const std::uint64_t begin = i == 0 ? 0 : ends_[i - 1];
    const std::uint64_t size = ends_[i] - begin;
    const std::uint64_t total = bytes_.size();
    if (total > ends_[i])
      std::memmove(bytes_.data() + begin, bytes_.data() + ends_[i],
                   static_cast<std::size_t>(total - ends_[i]));
    bytes_.Truncate(static_cast<std::size_t>(total - size));
    const std::size_t count = ends_.size();
    for (std::size_t j = i + 1; j < count; ++j) ends_[j - 1] = ends_[j] - size;
    ends_.Truncate(count - 1);
  }

  // Keeps the words for which keep(i) is true, in order; keep is called once for each i,
  // in increasing order. Returns how many are kept.
  template <typename Keep>
  std::size_t KeepIf(Keep&& keep) {
    const std::size_t count = ends_.size();
    std::size_t kept = 0;
    std::uint64_t to = 0;        // where the bytes of the next kept word go
    std::uint64_t runBegin = 0;  // the bytes of kept words not moved yet: [runBegin, begin)
    std::uint64_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t end = ends_[i];
      if (keep(i)) {
        ends_[kept++] = to + (end - runBegin);
      } else {
        MoveRun(to, runBegin, begin);
        runBegin = end;
      }
      begin = end;
    }
    MoveRun(to, runBegin, begin);
    ends_.Truncate(kept);
    bytes_.Truncate(static_cast<std::size_t>(to));
    return kept;
  }

 private:
  // Moves the bytes [from, end) of kept words down to `to`, and moves `to` past them.
  void MoveRun(std::uint64_t& to, std::uint64_t from, std::uint64_t end) {
    if (to != from && end > from)
      std::memmove(bytes_.data() + to, bytes_.data() + from, static_cast<std::size_t>(end - from));
    to += end - from;
  }

  PodArray<char> bytes_;
  PodArray<std::uint64_t> ends_;
};

}  // namespace velmora::detail
