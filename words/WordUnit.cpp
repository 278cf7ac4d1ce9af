// SPDX-License-Identifier: MIT
#include "WordUnit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <system_error>

#include "FileError.h"
#include "TextFile.h"

// SSE2 classifies and folds 16 bytes at a time where the compiler offers it (every x86-64
// compiler; 32-bit x86 with -msse2 or /arch:SSE2); elsewhere a plain loop does the same.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELMORA_WORDS_SSE2 1
#endif
#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>  // _umul128
#endif
// The word scan's step is inlined into its loop, the counting of occurrences kept out of it.
#if defined(__GNUC__) || defined(__clang__)
#define VELMORA_ALWAYS_INLINE __attribute__((always_inline))
#define VELMORA_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define VELMORA_ALWAYS_INLINE
#define VELMORA_NOINLINE __declspec(noinline)
#else
#define VELMORA_ALWAYS_INLINE
#define VELMORA_NOINLINE
#endif

namespace velmora {

namespace {

// The folded byte of every byte that belongs to a word (letters, apostrophe); 0 for the
// bytes that end one.
constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> fold{};
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  fold['\''] = '\'';
  return fold;
}();

// The read chunk: large enough that the system calls do not count, small enough that it stays
// in the processor's second-level cache next to the hot part of the index while it is scanned.
constexpr std::size_t kChunkSize = 1 << 16;
// Bytes after the end of a chunk in the read buffer: the scan reads whole blocks of 64, and a
// word is read 8 bytes at a time, up to 7 bytes past its end; those bytes are zeros.
constexpr std::size_t kPadding = 64;

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#elif defined(VELMORA_WORDS_SSE2)
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
  (void)p;
#endif
}

// The two halves of the 128-bit product, folded together. The portable branch computes the
// same value as the others.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 U128;
  U128 r = static_cast<U128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
  std::uint64_t high;
  std::uint64_t low = _umul128(a, b, &high);
  return low ^ high;
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  const std::uint64_t low = (mid << 32) | (ll & 0xFFFFFFFFu);
  const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  return low ^ high;
#endif
}

// The bits of a 64-bit value loaded from memory that hold its first n bytes (n <= 8).
constexpr std::uint64_t LeadingBytes(std::size_t n) {
  if (n >= 8) return ~std::uint64_t{0};
  if (n == 0) return 0;
  if constexpr (std::endian::native == std::endian::big) return ~std::uint64_t{0} << (64 - 8 * n);
  return (std::uint64_t{1} << (8 * n)) - 1;
}
constexpr std::array<std::uint64_t, 9> kLeadingBytes = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 0; n <= 8; ++n) masks[n] = LeadingBytes(n);
  return masks;
}();

// Up to 8 bytes at p as one value, zero-padded: reads only those bytes...
inline std::uint64_t LoadExact(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  if (n > 0) std::memcpy(&v, p, n < 8 ? n : 8);
  return v;
}
// ...or reads 8 bytes and keeps the first n; the same value, for bytes with readable room
// after them.
inline std::uint64_t LoadPadded(const char* p, std::size_t n) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v & kLeadingBytes[n < 8 ? n : 8];
}

// How many of the bytes [8k, 8k + 8) a word of `size` bytes has.
constexpr std::size_t PartSize(std::size_t size, std::size_t k) {
  return size <= 8 * k ? 0 : (size - 8 * k < 8 ? size - 8 * k : 8);
}

// What the index knows of a word before it looks: its first 8 bytes (zero-padded), its hash
// and its size.
struct Key {
  std::uint64_t prefix;
  std::uint64_t hash;
  std::size_t size;
};

// The bytes [8k, 8k + 8) of the word of `size` bytes at p, zero-padded, read with `Load`.
template <std::uint64_t (*Load)(const char*, std::size_t)>
inline std::uint64_t PartOf(const char* p, std::size_t size, std::size_t k) {
  const std::size_t n = PartSize(size, k);
  return Load(n > 0 ? p + 8 * k : p, n);
}

// The hash of the word of `size` bytes at p whose first 8 bytes are `prefix`; the others are
// read with `Load`. Up to 16 bytes cost one multiplication, every further 8 bytes one more.
template <std::uint64_t (*Load)(const char*, std::size_t)>
inline std::uint64_t HashOf(std::uint64_t prefix, const char* p, std::size_t size) {
  std::uint64_t h = Mix(prefix ^ (0x9E3779B97F4A7C15ull + size),
                        PartOf<Load>(p, size, 1) ^ 0xE7037ED1A0B428DBull);
  for (std::size_t k = 2; 8 * k < size; ++k)
    h = Mix(h ^ PartOf<Load>(p, size, k), 0x94D049BB133111EBull);
  return h;
}

inline Key KeyOf(std::string_view word) {
  const std::uint64_t prefix = PartOf<LoadExact>(word.data(), word.size(), 0);
  return {prefix, HashOf<LoadExact>(prefix, word.data(), word.size()), word.size()};
}

// The same key for a word whose 7 bytes after its end are readable.
inline Key KeyOfPadded(const char* p, std::size_t size) {
  const std::uint64_t prefix = LoadPadded(p, size);
  return {prefix, HashOf<LoadPadded>(prefix, p, size), size};
}

// Folds the 64 bytes at p in place (upper to lower case) and returns one bit per byte, bit i
// set when byte i belongs to a word.
inline std::uint64_t FoldBlock(unsigned char* p) {
#ifdef VELMORA_WORDS_SSE2
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i lowerA = _mm_set1_epi8('a');
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i letters = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i apostrophe = _mm_set1_epi8('\'');
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    auto* at = reinterpret_cast<__m128i*>(p + 16 * k);
    const __m128i v = _mm_loadu_si128(at);
    // A letter: (v | 0x20) - 'a' below 26, unsigned; SSE2 compares signed, so both sides
    // move by 0x80.
    const __m128i offset = _mm_sub_epi8(_mm_or_si128(v, caseBit), lowerA);
    const __m128i letter = _mm_cmplt_epi8(_mm_xor_si128(offset, flip), letters);
    const __m128i inWord = _mm_or_si128(letter, _mm_cmpeq_epi8(v, apostrophe));
    _mm_storeu_si128(at, _mm_or_si128(v, _mm_and_si128(letter, caseBit)));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(inWord)))
            << (16 * k);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    const unsigned char f = kFold[p[i]];
    if (f != 0) {
      p[i] = f;
      mask |= std::uint64_t{1} << i;
    }
  }
  return mask;
#endif
}

// Calls take(start, size) for every word (maximal run of word bytes) in p[0, n), in order,
// after folding it in place. p[n - 1] must end any word (n == 0, or a byte outside words),
// and kPadding bytes after p + n must be readable and zero.
//
// A block of 64 bytes gives two masks, the first and the last byte of every run; the words
// of the block are their lowest bits taken pairwise, so no step waits for the one before.
template <typename Take>
inline void ScanWords(unsigned char* p, std::size_t n, Take& take) {
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
  const unsigned char* open = nullptr;  // the start of a word that runs on into the next block
  for (std::size_t at = 0; at < n; at += 64) {
    unsigned char* const block = p + at;
    const std::uint64_t mask = FoldBlock(block);
    std::uint64_t starts = mask & ~(mask << 1);
    std::uint64_t ends = mask & ~(mask >> 1);
    if (open != nullptr) {
      if ((mask & 1) == 0) {  // it ended with the block before
        take(open, static_cast<std::size_t>(block - open));
      } else {
        if (mask == kAll) continue;
        take(open, static_cast<std::size_t>(block + std::countr_zero(ends) + 1 - open));
        starts &= starts - 1;
        ends &= ends - 1;
      }
      open = nullptr;
    }
    const bool runsOn = (mask & kLast) != 0;
    ends &= ~kLast;
    while (ends != 0) {
      const int start = std::countr_zero(starts);
      const int last = std::countr_zero(ends);
      take(block + start, static_cast<std::size_t>(last - start + 1));
      starts &= starts - 1;
      ends &= ends - 1;
    }
    if (runsOn) open = block + std::countr_zero(starts);
  }
}

// Counts every occurrence of the words while CreateFromFile reads, and notes where each word
// occurs first. The extraction lets most words through its filters of recent words without a
// lookup; for each filter entry the counter keeps how many times it did so since the entry's
// word was last settled (a byte: a small table that stays in the fastest cache, so the
// filters' own entries are left as they are) and which word that is: its position, or, while
// its first sighting still waits in the batch, that batch entry (kPending), or none (kNoRef:
// a word of one byte, which is never counted). An entry's times go to its word when another
// word takes the entry over, when they reach 255, and at the end.
class OccurrenceCounter {
 public:
  static constexpr std::uint32_t kNoRef = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kPending = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kNoEntry = kNoRef;
  static constexpr std::size_t kMaxBatch = 64;

  // `entries`: the number of filter entries, short and medium ones together.
  OccurrenceCounter(std::vector<TOccurrence>& occurrences, std::size_t entries)
      : occurrences_(occurrences),
        times_(new std::uint8_t[entries]()),
        refs_(new std::uint32_t[entries]),
        entries_(static_cast<std::uint32_t>(entries)) {
    std::fill_n(refs_.get(), entries, kNoRef);
  }

  // A filter let a word through: one more time for the word of filter entry `e`.
  void Again(std::uint32_t e) {
    if (++times_[e] == 255) Settle(e);
  }

  // A word was put into batch entry `j` and took over filter entry `e` (kNoEntry: a word
  // that no filter holds). What the entry counted for the word it held goes with the batch.
  void Batched(std::size_t j, std::uint32_t e) {
    Entry& entry = batch_[j];
    entry.filter = e;
    entry.times = 0;
    if (e == kNoEntry) {
      entry.takenTimes = 0;
      return;
    }
    entry.takenTimes = times_[e];
    if (entry.takenTimes != 0) {  // else the word it held needs nothing more
      entry.takenRef = refs_[e];
      times_[e] = 0;
    }
    refs_[e] = static_cast<std::uint32_t>(j) | kPending;
  }
  // A word of one byte took over filter entry `e`.
  VELMORA_NOINLINE void Dropped(std::uint32_t e) {
    if (e == kNoEntry) return;
    Settle(e);
    refs_[e] = kNoRef;
  }

  // Batch entry `j`, found at `offset`, was looked up: its word is at `pos` in the list.
  // The entries of a batch are looked up in their order.
  void Resolved(std::size_t j, std::uint32_t pos, std::uint64_t offset) {
    Entry& entry = batch_[j];
    entry.pos = pos;
    Count(pos, 1 + entry.times, offset);
    if (entry.takenTimes != 0 && entry.takenRef != kNoRef) {
      // A word in the list, or that of an earlier entry of this batch, counted already.
      const std::uint32_t taken =
          entry.takenRef & kPending ? batch_[entry.takenRef & ~kPending].pos : entry.takenRef;
      occurrences_[taken].count += entry.takenTimes;
    }
    const std::uint32_t e = entry.filter;
    if (e != kNoEntry && refs_[e] == (static_cast<std::uint32_t>(j) | kPending)) {
      if (pos < kPending) {
        refs_[e] = pos;
      } else {  // beyond what a reference holds: no longer counted through the filter
        Settle(e);
        refs_[e] = kNoRef;
      }
    }
  }

  // `times` occurrences of the word at `pos`, the first of them at `offset` when the word is
  // new (the last slot of the list).
  void Count(std::uint32_t pos, std::uint64_t times, std::uint64_t offset) {
    if (pos == occurrences_.size())
      occurrences_.push_back({times, offset});
    else
      occurrences_[pos].count += times;
  }

  // After the last batch: the times still held for the filters' words.
  void Finish() {
    for (std::uint32_t e = 0; e < entries_; ++e) Settle(e);
  }

 private:
  struct Entry {
    std::uint32_t filter;  // the filter entry it took over, or kNoEntry
    std::uint32_t pos;
    std::uint64_t times;     // the times the filter let it through while it waited
    std::uint32_t takenRef;  // the word the filter entry held before, and its times
    std::uint32_t takenTimes;
  };

  // Hands the times of filter entry `e` to its word.
  VELMORA_NOINLINE void Settle(std::uint32_t e) {
    const std::uint32_t ref = refs_[e];
    if (times_[e] != 0 && ref != kNoRef) {
      if (ref & kPending)
        batch_[ref & ~kPending].times += times_[e];
      else
        occurrences_[ref].count += times_[e];
    }
    times_[e] = 0;
  }

  std::vector<TOccurrence>& occurrences_;
  std::unique_ptr<std::uint8_t[]> times_;
  std::unique_ptr<std::uint32_t[]> refs_;
  std::uint32_t entries_;
  std::array<Entry, kMaxBatch> batch_{};
};

// Stands in for the counter when no occurrences are asked for.
struct NoCounter {
  NoCounter(std::vector<TOccurrence>&, std::size_t) {}
};

}  // namespace

// An open-addressing table (linear probing, at most three quarters full) from a word to the
// position of its first slot in Words(). A slot of 16 bytes holds the word's first 8 bytes,
// 24 bits of its hash with its size (up to 255) in the low byte, and the position: a word of
// up to 8 bytes is compared without looking at Words(), a longer one only when all of that
// agrees. The table never copies a word into memory of its own.
class TWordList::Index {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  explicit Index(const std::vector<std::string>& words) {
    std::size_t size = 16;
    while (size < words.size() * 2) size *= 2;
    Resize(size);
    for (std::size_t i = 0; i < words.size(); ++i)
      Insert(words, words[i], KeyOf(words[i]), static_cast<std::uint32_t>(i));
  }

  // The first position of `word`, or kNone.
  std::uint32_t Find(const std::vector<std::string>& words, std::string_view word,
                     const Key& key) const {
    const std::uint32_t tag = Tag(key);
    for (std::size_t i = Home(key.hash);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.pos == kNone) return kNone;
      if (slot.prefix == key.prefix && slot.tag == tag && SameRest(words, slot.pos, word))
        return slot.pos;
    }
  }

  // Records `pos` as the first position of `word` unless the word is recorded already;
  // returns the position recorded for it (`pos` when it was recorded now). Every recorded
  // position must hold its word in `words`.
  std::uint32_t Insert(const std::vector<std::string>& words, std::string_view word, const Key& key,
                       std::uint32_t pos) {
    const std::uint32_t tag = Tag(key);
    std::size_t i = Home(key.hash);
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.pos == kNone) break;
      if (slot.prefix == key.prefix && slot.tag == tag && SameRest(words, slot.pos, word))
        return slot.pos;
    }
    if ((used_ + 1) * 4 > slots_.size() * 3) {
      Grow(words);
      i = FreeSlot(Home(key.hash));
    }
    slots_[i] = Slot{key.prefix, tag, pos};
    ++used_;
    return pos;
  }

  void PrefetchSlot(const Key& key) const { Prefetch(&slots_[Home(key.hash)]); }

  // True when the `count` slots of the list hold `count` different words.
  bool AllDistinct(std::size_t count) const { return used_ == count; }

 private:
  struct Slot {
    std::uint64_t prefix;
    std::uint32_t tag;
    std::uint32_t pos;
  };

  // The first slot to look at: the hash bits that the tag keeps (bits 40 to 63) are the low
  // bits of the home, so that the table can grow without the words.
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash >> 40) | (hash << 24)) & mask_;
  }

  static std::uint32_t Tag(const Key& key) {
    const auto size = static_cast<std::uint32_t>(key.size < 255 ? key.size : 255);
    return (static_cast<std::uint32_t>(key.hash >> 32) & 0xFFFFFF00u) | size;
  }

  // With prefix and tag equal: the bytes after the first 8 decide (there are none for a
  // word of up to 8 bytes, whose size the tag holds exactly).
  static bool SameRest(const std::vector<std::string>& words, std::uint32_t pos,
                       std::string_view word) {
    if (word.size() <= 8) return true;
    const std::string& stored = words[pos];
    return stored.size() == word.size() &&
           std::memcmp(stored.data() + 8, word.data() + 8, word.size() - 8) == 0;
  }

  void Resize(std::size_t size) {
    slots_.assign(size, Slot{0, 0, kNone});
    mask_ = size - 1;
  }

  std::size_t FreeSlot(std::size_t home) const {
    std::size_t i = home;
    while (slots_[i].pos != kNone) i = (i + 1) & mask_;
    return i;
  }

  // Doubles the table. Up to 2^24 slots the home of a slot follows from its tag, and the
  // slots of the old table land in two runs in order; beyond that the hash is made again,
  // from the slot for a word of up to 8 bytes, else from Words().
  void Grow(const std::vector<std::string>& words) {
    std::vector<Slot> old = std::move(slots_);
    Resize(old.size() * 2);
    const bool fromTag = mask_ < (std::size_t{1} << 24);
    for (const Slot& slot : old) {
      if (slot.pos == kNone) continue;
      std::size_t home;
      if (fromTag) {
        home = (slot.tag >> 8) & mask_;
      } else if (const std::size_t size = slot.tag & 0xFFu; size <= 8) {
        home = Home(HashOf<LoadExact>(slot.prefix, nullptr, size));
      } else {
        home = Home(KeyOf(words[slot.pos]).hash);
      }
      slots_[FreeSlot(home)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

TWordList::TWordList() = default;
TWordList::~TWordList() = default;

TWordList::Index& TWordList::CurrentIndex() const {
  if (!index_) index_ = std::make_unique<Index>(words_);
  return *index_;
}

bool TWordList::Contains(std::string_view word) const {
  if (words_.empty()) return false;
  return CurrentIndex().Find(words_, word, KeyOf(word)) != Index::kNone;
}

void TWordList::Add(std::string word) {
  const bool withOccurrences = !occurrences_.empty();
  if (withOccurrences) occurrences_.emplace_back();  // nothing known of the added word
  try {
    words_.push_back(std::move(word));
  } catch (...) {
    if (withOccurrences) occurrences_.pop_back();
    throw;
  }
  if (!index_) return;
  try {
    const std::string& added = words_.back();
    index_->Insert(words_, added, KeyOf(added), static_cast<std::uint32_t>(words_.size() - 1));
  } catch (...) {
    index_.reset();  // rebuilt from Words() when next needed
    throw;
  }
}

// `hash` is the hash of the word's key.
std::uint32_t TWordList::AddHashed(std::string_view word, std::uint64_t hash) {
  const Key key{PartOf<LoadExact>(word.data(), word.size(), 0), hash, word.size()};
  const auto next = static_cast<std::uint32_t>(words_.size());
  const std::uint32_t pos = CurrentIndex().Insert(words_, word, key, next);
  if (pos == next) words_.emplace_back(word);
  return pos;
}

std::unique_ptr<TWordList> TWordList::CreateFromFile(const std::filesystem::path& fileName,
                                                     TReading reading) {
  auto list = std::make_unique<TWordList>();
  list->fileName_ = fileName;
  TReadFile file(fileName);
  {
    // Room for as many words as the file could plausibly hold, up to a million: the array
    // then rarely moves while it grows. What stays unused is never touched, and is given
    // back at the end when much of it is left.
    std::error_code ignored;
    const std::uintmax_t bytes = std::filesystem::file_size(fileName, ignored);
    if (bytes != static_cast<std::uintmax_t>(-1)) {
      const auto room =
          static_cast<std::size_t>(std::min<std::uintmax_t>(bytes / 8 + 16, 1u << 20));
      list->words_.reserve(room);
      if (reading == kWithOccurrences) list->occurrences_.reserve(room);
    }
  }
  if (reading == kWithOccurrences)
    list->ReadWords<true>(file);
  else
    list->ReadWords<false>(file);
  file.Close();
  std::vector<std::string>& words = list->words_;
  if (words.capacity() > words.size() + words.size() / 2 + 4096) words.shrink_to_fit();
  list->occurrences_.shrink_to_fit();  // 16 bytes a word, not a byte more
  return list;
}

// The words of `file`, into this new list; with kCounting, their occurrences too.
template <bool kCounting>
void TWordList::ReadWords(TReadFile& file) {
  std::vector<std::string>& words = words_;
  Index& index = CurrentIndex();

  // A word inside a chunk is folded in place in the buffer and looked up there, without a
  // copy; a word that reaches the end of a chunk may go on in the next one, so it is carried
  // in `carry` (folded) until a byte that belongs to no word, or the end of the stream, ends it.
  //
  // The words of a chunk are looked up in batches, in their order: the keys of a batch first,
  // with a hint to fetch their slots, then the lookups, so that the memory of the table is
  // waited for once per batch rather than once per word.
  constexpr std::size_t kBatch = 32;
  struct Found {
    const char* start;
    std::size_t size;
  };
  std::array<Found, kBatch> batch;
  std::array<Key, kBatch> keys;
  std::size_t batched = 0;
  // With occurrences: the counter, and where in the file the chunk in the buffer begins.
  // Counting makes every word that the filters miss dearer, so the filter of short words is
  // four times larger then (512 KiB instead of 128 KiB): it lets more of them through.
  constexpr int kShortBits = kCounting ? 16 : 14;
  constexpr int kMediumBits = 13;  // 128 KiB
  constexpr std::uint32_t kShortEntries = std::uint32_t{1} << kShortBits;
  std::conditional_t<kCounting, OccurrenceCounter, NoCounter> counter(
      occurrences_, kShortEntries + (std::size_t{1} << kMediumBits));
  static_assert(kBatch <= OccurrenceCounter::kMaxBatch);
  const char* chunkStart = nullptr;
  std::uint64_t chunkOffset = 0;
  auto flush = [&] {
    for (std::size_t j = 0; j < batched; ++j) {
      keys[j] = KeyOfPadded(batch[j].start, batch[j].size);
      index.PrefetchSlot(keys[j]);
    }
    for (std::size_t j = 0; j < batched; ++j) {
      const std::string_view word(batch[j].start, batch[j].size);
      const auto next = static_cast<std::uint32_t>(words.size());
      const std::uint32_t pos = index.Insert(words, word, keys[j], next);
      if (pos == next) words.emplace_back(word);
      if constexpr (kCounting)
        counter.Resolved(j, pos, chunkOffset + (batch[j].start - chunkStart));
    }
    batched = 0;
  };
  // Most words of a text are words seen a moment ago. Two small direct-mapped tables of the
  // words seen last, one of words of up to 8 bytes and one of words of 9 to 16, let them
  // through without a key or a look at the index: a word found there has been taken before,
  // so it is in the list already or waits in the batch. An entry is the word's bytes,
  // zero-padded (all zero for none: a word is never all zero bytes). A word of one byte may
  // land there too; it is dropped either way.
  struct Medium {
    std::uint64_t first, second;
  };
  std::unique_ptr<std::uint64_t[]> recentShort(new std::uint64_t[std::size_t{1} << kShortBits]());
  std::unique_ptr<Medium[]> recentMedium(new Medium[std::size_t{1} << kMediumBits]());
  auto take = [&](const unsigned char* start, std::size_t size) VELMORA_ALWAYS_INLINE {
    const char* p = reinterpret_cast<const char*>(start);
    const std::uint64_t first = LoadPadded(p, size);
    [[maybe_unused]] std::uint32_t filter = OccurrenceCounter::kNoEntry;  // the entry it takes
    if (size <= 8) {
      const auto e =
          static_cast<std::uint32_t>((first * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits));
      std::uint64_t& seen = recentShort[e];
      if (seen == first) {
        if constexpr (kCounting) counter.Again(e);
        return;
      }
      seen = first;
      filter = e;
    } else if (size <= 16) {
      const std::uint64_t second = LoadPadded(p + 8, size - 8);
      const auto e = static_cast<std::uint32_t>(
          ((first ^ (second * 0xE7037ED1A0B428DBull)) * 0x9E3779B97F4A7C15ull) >>
          (64 - kMediumBits));
      Medium& seen = recentMedium[e];
      if (seen.first == first && seen.second == second) {
        if constexpr (kCounting) counter.Again(kShortEntries + e);
        return;
      }
      seen = Medium{first, second};
      filter = kShortEntries + e;
    }
    if constexpr (kCounting) {
      if (size > 1)
        counter.Batched(batched, filter);
      else
        counter.Dropped(filter);
    }
    batch[batched] = Found{p, size};
    batched += size > 1;  // a word of one byte is dropped
    if (batched == kBatch) flush();
  };
  std::string carry;
  std::uint64_t carryOffset = 0;  // where the carried word begins in the file
  auto takeCarry = [&] {
    if (carry.size() > 1) {
      [[maybe_unused]] const std::uint32_t pos = AddHashed(carry, KeyOf(carry).hash);
      if constexpr (kCounting) counter.Count(pos, 1, carryOffset);
    }
    carry.clear();
  };

  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkSize + kPadding]);
  unsigned char* const data = buffer.get();
  chunkStart = reinterpret_cast<const char*>(data);
  std::uint64_t nextOffset = 0;
  while (std::size_t got = file.Read(reinterpret_cast<char*>(data), kChunkSize)) {
    chunkOffset = nextOffset;
    nextOffset += got;
    std::size_t begin = 0;
    if (!carry.empty()) {
      for (unsigned char f; begin < got && (f = kFold[data[begin]]) != 0; ++begin)
        carry.push_back(static_cast<char>(f));
      if (begin == got) continue;
      takeCarry();
    }
    std::size_t end = got;
    while (end > begin && kFold[data[end - 1]] != 0) --end;
    carryOffset = chunkOffset + end;
    for (std::size_t i = end; i < got; ++i) carry.push_back(static_cast<char>(kFold[data[i]]));
    std::memset(data + end, 0, kPadding);
    ScanWords(data + begin, end - begin, take);
    flush();
  }
  takeCarry();
  if constexpr (kCounting) counter.Finish();
}

std::unique_ptr<TWordList> TWordList::CreateFromChecked(const TResultList& list) {
  auto words = std::make_unique<TWordList>();
  const int count = list.EntryCount();
  words->words_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    words->words_.push_back(list.EntryChecked(i) ? list.EntryText(i) : std::string());
  return words;
}

void TWordList::DeleteAt(int index) {
  if (!occurrences_.empty()) occurrences_.erase(occurrences_.begin() + index);
  words_.erase(words_.begin() + index);
  index_.reset();
}

void TWordList::Remove(std::string_view word) {
  if (words_.empty()) return;
  std::uint32_t pos = CurrentIndex().Find(words_, word, KeyOf(word));
  if (pos != Index::kNone) DeleteAt(static_cast<int>(pos));
}

void TWordList::Subtract(const TWordList& other) {
  if (&other == this) {
    // Removing each word of a list from itself, one by one, leaves nothing.
    words_.clear();
    occurrences_.clear();
    index_.reset();
    return;
  }
  if (words_.empty() || other.words_.empty()) return;

  // Removing the words of `other` one at a time removes, for every distinct word, its first
  // k slots here, where k is how often `other` holds it; removals of different words do not
  // affect each other. So one pass with a count per distinct word gives the same list.
  const std::vector<std::string>& theirs = other.words_;
  const Index& index = other.CurrentIndex();
  std::vector<std::uint32_t> pending;
  if (index.AllDistinct(theirs.size())) {
    pending.assign(theirs.size(), 1);  // a list read from a file: every word once
  } else {
    pending.assign(theirs.size(), 0);
    for (const std::string& word : theirs) ++pending[index.Find(theirs, word, KeyOf(word))];
  }

  // The lookups go in batches: the keys of a batch first, with a hint to fetch their slots,
  // so that the memory of a large table is waited for once per batch, not once per word.
  constexpr std::size_t kBatch = 16;
  std::array<Key, kBatch> keys;
  const std::size_t count = words_.size();
  std::size_t kept = 0;
  for (std::size_t base = 0; base < count; base += kBatch) {
    const std::size_t n = std::min(kBatch, count - base);
    for (std::size_t j = 0; j < n; ++j) {
      keys[j] = KeyOf(words_[base + j]);
      index.PrefetchSlot(keys[j]);
    }
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = base + j;
      std::uint32_t pos = index.Find(theirs, words_[i], keys[j]);
      if (pos != Index::kNone && pending[pos] > 0) {
        --pending[pos];
        continue;
      }
      if (kept != i) {
        words_[kept] = std::move(words_[i]);
        if (!occurrences_.empty()) occurrences_[kept] = occurrences_[i];
      }
      ++kept;
    }
  }
  if (kept == count) return;
  words_.resize(kept);
  if (!occurrences_.empty()) occurrences_.resize(kept);
  index_.reset();
}

void TWordList::FillCheckList(TResultList& list) const {
  list.ReplaceEntries(words_);
  if (!occurrences_.empty()) list.SetEntryOccurrences(occurrences_, fileName_);
}

void TWordList::AppendToFile(const std::filesystem::path& fileName) const {
  TAppendFile file(fileName);
  // Slots are written in batches; each is a space followed by the slot's bytes.
  constexpr std::size_t kBatch = 1 << 16;
  std::string batch;
  batch.reserve(kBatch + 64);
  for (const std::string& word : words_) {
    batch += ' ';
    batch += word;
    if (batch.size() >= kBatch) {
      file.Write(batch.data(), batch.size());
      batch.clear();
    }
  }
  if (!batch.empty()) file.Write(batch.data(), batch.size());
  file.Close();
}

}  // namespace velmora
