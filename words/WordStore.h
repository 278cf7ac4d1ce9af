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

// Marks the rare ways out of line, so that the common ones stay small where they are inlined.
#if defined(__GNUC__) || defined(__clang__)
#define VELMORA_WORDS_COLD __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define VELMORA_WORDS_COLD __declspec(noinline)
#else
#define VELMORA_WORDS_COLD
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
// Asks the system to hand out now the pages of [p, p + bytes) in a large block: one call
// instead of a page fault for each page (two for a page that is read before it is written),
// for an array that is about to be touched all over. Nothing happens where the system cannot
// (other systems, older kernels, no memory: the pages then come on first touch as before).
void Populate(void* p, std::size_t bytes) noexcept;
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
  // Has the pages of values [from, capacity) handed out now (block::Populate): for an array
  // about to be touched all over, at random.
  void Populate(std::size_t from = 0) {
    if (capacity_ * sizeof(T) >= block::kLargeBlock && from < capacity_)
      block::Populate(data_ + from, (capacity_ - from) * sizeof(T));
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

// The words of a list in their order: word i is bytes_[end i - 1, end i), where end -1 is 0.
// ends_ holds end -1 and then the end of each word (nothing for a store no word was added to),
// so that a word's two ends are read without a test for the first word. An end is kept in an
// `End` (32 bits for the lists of the program: half the memory of 64, which a list of many
// short words feels) holding its low bits; the high part only steps up, once for each 2^kBits
// bytes of words, so a short sorted table, steps_, records the index of each word whose end
// crosses a multiple of 2^kBits (a word that crosses several is recorded as often), and the
// high part of end i is the number of entries <= i. A list of less than 2^kBits bytes has none,
// and each access takes the plain way after one comparison with the index of the first step.
// A narrower `End` makes the steps come after a few hundred bytes, which lets them be tested
// without gigabytes of words.
template <typename End>
class BasicWordStore {
  static_assert(std::is_unsigned_v<End> && sizeof(End) < sizeof(std::uint64_t));
  static constexpr unsigned kBits = 8 * sizeof(End);
  static constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

 public:
  std::size_t size() const { return ends_.size() - (ends_.size() != 0); }
  bool empty() const { return ends_.size() <= 1; }
  std::string_view operator[](std::size_t i) const {
    if (i < firstStep_) {
      const std::size_t begin = ends_[i];
      return std::string_view(bytes_.data() + begin,
                              static_cast<std::size_t>(ends_[i + 1]) - begin);
    }
    return WideWord(i);
  }
  // Hints to fetch where word i ends and starts, then (once that is there) its bytes.
  void PrefetchEnds(std::size_t i) const { Prefetch(&ends_[i]); }
  void PrefetchBytes(std::size_t i) const {
    if (i <= firstStep_)
      Prefetch(bytes_.data() + ends_[i]);
    else
      Prefetch(WideWord(i).data());
  }

  // All bytes of all words, one after another.
  std::size_t ByteCount() const { return bytes_.size(); }

  // Appends `word`, whose bytes must not lie in this store.
  void Add(std::string_view word) {
    if (Steps(word) != steps_.size() || ends_.size() == 0) return AddRarely(word, false);
    ends_.ReserveMore(1);
    bytes_.Append(word.data(), word.size());
    ends_.PushBack(static_cast<End>(bytes_.size()));
  }
  // The same for a word whose bytes are followed by readable ones up to the next multiple of
  // 16 (a word in a padded read buffer): short words are copied without a call.
  void AddPadded(std::string_view word) {
    if (Steps(word) != steps_.size() || ends_.size() == 0) return AddRarely(word, true);
    ends_.ReserveMore(1);
    bytes_.AppendInBlocks(word.data(), word.size());
    ends_.PushBack(static_cast<End>(bytes_.size()));
  }
  void Reserve(std::size_t words, std::size_t bytes) {
    if (words != 0) ends_.Reserve(words + 1);
    bytes_.Reserve(bytes);
  }
  void ShrinkIfSparse() {
    ends_.ShrinkIfSparse();
    bytes_.ShrinkIfSparse();
  }
  void Clear() {
    ends_.Truncate(0);
    bytes_.Truncate(0);
    steps_.Truncate(0);
    firstStep_ = kNoStep;
  }

  // Removes word i; the later words move down one.
  void Erase(std::size_t i) {
    if (firstStep_ != kNoStep) return EraseStepping(i);
    const End begin = ends_[i];
    const End size = static_cast<End>(ends_[i + 1] - begin);
    const std::size_t total = bytes_.size();
    if (total > ends_[i + 1])
      std::memmove(bytes_.data() + begin, bytes_.data() + ends_[i + 1], total - ends_[i + 1]);
    bytes_.Truncate(total - size);
    const std::size_t count = ends_.size();
    for (std::size_t j = i + 2; j < count; ++j) ends_[j - 1] = static_cast<End>(ends_[j] - size);
    ends_.Truncate(count - 1);
  }

  // Keeps the words for which keep(i) is true, in order; keep is called once for each i,
  // in increasing order. Returns how many are kept.
  template <typename Keep>
  std::size_t KeepIf(Keep&& keep) {
    if (firstStep_ != kNoStep) return KeepIfIn<true>(keep);
    return KeepIfIn<false>(keep);
  }

 private:
  // The steps of the high part up to the end of the words with `word` appended.
  std::size_t Steps(std::string_view word) const {
    return static_cast<std::size_t>((std::uint64_t{bytes_.size()} + word.size()) >> kBits);
  }

  // operator[] for a word at or after the first step.
  VELMORA_WORDS_COLD std::string_view WideWord(std::size_t i) const {
    const std::uint64_t begin = i == 0 ? 0 : WideEnd(i - 1);
    return std::string_view(bytes_.data() + begin, static_cast<std::size_t>(WideEnd(i) - begin));
  }

  // The whole end of word i, from its low bits and the steps.
  std::uint64_t WideEnd(std::size_t i) const {
    std::uint64_t high = 0;
    for (std::size_t s = 0; s < steps_.size() && steps_[s] <= i; ++s) ++high;
    return high << kBits | ends_[i + 1];
  }

  // Add for the first word, and for a word whose end crosses a multiple of 2^kBits: reserves
  // all the memory first, so that a failure leaves the store as it was.
  VELMORA_WORDS_COLD void AddRarely(std::string_view word, bool padded) {
    const std::size_t steps = Steps(word);
    ends_.ReserveMore(ends_.size() == 0 ? 2 : 1);
    steps_.ReserveMore(steps - steps_.size());
    if (padded)
      bytes_.AppendInBlocks(word.data(), word.size());
    else
      bytes_.Append(word.data(), word.size());
    if (ends_.size() == 0) ends_.PushBack(0);
    ends_.PushBack(static_cast<End>(bytes_.size()));
    while (steps_.size() < steps) steps_.PushBack(ends_.size() - 2);
    if (steps_.size() != 0) firstStep_ = steps_[0];
  }

  // Reads the whole ends of the words in increasing order of index.
  class EndReader {
   public:
    explicit EndReader(const BasicWordStore& store) : store_(store) {}
    std::uint64_t operator()(std::size_t i) {
      while (step_ < store_.steps_.size() && store_.steps_[step_] <= i) {
        ++step_;
        high_ += std::uint64_t{1} << kBits;
      }
      return high_ | store_.ends_[i + 1];
    }

   private:
    const BasicWordStore& store_;
    std::size_t step_ = 0;
    std::uint64_t high_ = 0;
  };
  // Writes whole ends in increasing order of index, with ends no greater than the ones read
  // at the same index or later: the steps it records take the places of steps already read.
  class EndWriter {
   public:
    // `steps`: how many of the steps recorded stay as they are (the ones before the first
    // index written).
    explicit EndWriter(BasicWordStore& store, std::size_t steps = 0)
        : store_(store), steps_(steps) {}
    void operator()(std::size_t i, std::uint64_t end) {
      store_.ends_[i + 1] = static_cast<End>(end);
      while ((end >> kBits) > steps_) store_.steps_[steps_++] = i;
    }
    void Finish() {
      store_.steps_.Truncate(steps_);
      store_.firstStep_ = steps_ == 0 ? kNoStep : store_.steps_[0];
    }

   private:
    BasicWordStore& store_;
    std::size_t steps_;
  };

  VELMORA_WORDS_COLD void EraseStepping(std::size_t i) {
    const std::uint64_t begin = i == 0 ? 0 : WideEnd(i - 1);
    const std::uint64_t length = WideEnd(i) - begin;
    const std::uint64_t total = bytes_.size();
    if (total > begin + length)
      std::memmove(bytes_.data() + begin, bytes_.data() + begin + length,
                   static_cast<std::size_t>(total - begin - length));
    bytes_.Truncate(static_cast<std::size_t>(total - length));
    // The words before i keep their ends, and the steps among them.
    std::size_t kept = 0;
    while (kept < steps_.size() && steps_[kept] < i) ++kept;
    EndReader read(*this);
    EndWriter write(*this, kept);
    const std::size_t count = size();
    for (std::size_t j = i + 1; j < count; ++j) write(j - 1, read(j) - length);
    ends_.Truncate(count);
    write.Finish();
  }

  template <bool kStepping, typename Keep>
  std::size_t KeepIfIn(Keep& keep) {
    EndReader read(*this);
    EndWriter write(*this);
    const std::size_t count = size();
    std::size_t kept = 0;
    std::uint64_t to = 0;        // where the bytes of the next kept word go
    std::uint64_t runBegin = 0;  // the bytes of kept words not moved yet: [runBegin, begin)
    std::uint64_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t end;
      if constexpr (kStepping)
        end = read(i);
      else
        end = ends_[i + 1];
      if (keep(i)) {
        if constexpr (kStepping)
          write(kept++, to + (end - runBegin));
        else
          ends_[1 + kept++] = static_cast<End>(to + (end - runBegin));
      } else {
        MoveRun(to, runBegin, begin);
        runBegin = end;
      }
      begin = end;
    }
    MoveRun(to, runBegin, begin);
    if (count != 0) ends_.Truncate(kept + 1);
    bytes_.Truncate(static_cast<std::size_t>(to));
    if constexpr (kStepping) write.Finish();
    return kept;
  }

  // Moves the bytes [from, end) of kept words down to `to`, and moves `to` past them.
  void MoveRun(std::uint64_t& to, std::uint64_t from, std::uint64_t end) {
    if (to != from && end > from)
      std::memmove(bytes_.data() + to, bytes_.data() + from, static_cast<std::size_t>(end - from));
    to += end - from;
  }

  PodArray<char> bytes_;
  // 0, then the end of each word (low bits); empty before the first word.
  PodArray<End> ends_;
  // The index of each word whose end steps the high part up, in increasing order.
  PodArray<std::size_t> steps_;
  // steps_[0], or kNoStep when there is none: the words before it take the plain way.
  std::size_t firstStep_ = kNoStep;
};

using WordStore = BasicWordStore<std::uint32_t>;

}  // namespace velmora::detail
