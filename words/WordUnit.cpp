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

  // Records `pos` as the first position of `word` unless the word is recorded already; true
  // when it was recorded. Every recorded position must hold its word in `words`.
  bool Insert(const std::vector<std::string>& words, std::string_view word, const Key& key,
              std::uint32_t pos) {
    const std::uint32_t tag = Tag(key);
    std::size_t i = Home(key.hash);
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.pos == kNone) break;
      if (slot.prefix == key.prefix && slot.tag == tag && SameRest(words, slot.pos, word))
        return false;
    }
    if ((used_ + 1) * 4 > slots_.size() * 3) {
      Grow(words);
      i = FreeSlot(Home(key.hash));
    }
    slots_[i] = Slot{key.prefix, tag, pos};
    ++used_;
    return true;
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
  words_.push_back(std::move(word));
  if (!index_) return;
  try {
    const std::string& added = words_.back();
    index_->Insert(words_, added, KeyOf(added), static_cast<std::uint32_t>(words_.size() - 1));
  } catch (...) {
    index_.reset();  // rebuilt from Words() when next needed
    throw;
  }
}

// Adds `word` unless it is there already; `hash` is its key's hash.
void TWordList::AddHashed(std::string_view word, std::uint64_t hash) {
  const Key key{PartOf<LoadExact>(word.data(), word.size(), 0), hash, word.size()};
  if (CurrentIndex().Insert(words_, word, key, static_cast<std::uint32_t>(words_.size())))
    words_.emplace_back(word);
}

std::unique_ptr<TWordList> TWordList::CreateFromFile(const std::filesystem::path& fileName) {
  auto list = std::make_unique<TWordList>();
  list->fileName_ = fileName;
  TReadFile file(fileName);
  std::vector<std::string>& words = list->words_;
  Index& index = list->CurrentIndex();
  {
    // Room for as many words as the file could plausibly hold, up to a million: the array
    // then rarely moves while it grows. What stays unused is never touched, and is given
    // back at the end when much of it is left.
    std::error_code ignored;
    const std::uintmax_t bytes = std::filesystem::file_size(fileName, ignored);
    if (bytes != static_cast<std::uintmax_t>(-1))
      words.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes / 8 + 16, 1u << 20)));
  }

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
  auto flush = [&] {
    for (std::size_t j = 0; j < batched; ++j) {
      keys[j] = KeyOfPadded(batch[j].start, batch[j].size);
      index.PrefetchSlot(keys[j]);
    }
    for (std::size_t j = 0; j < batched; ++j) {
      const std::string_view word(batch[j].start, batch[j].size);
      if (index.Insert(words, word, keys[j], static_cast<std::uint32_t>(words.size())))
        words.emplace_back(word);
    }
    batched = 0;
  };
  // Most words of a text are words seen a moment ago. Two small direct-mapped tables of the
  // words seen last, one of words of up to 8 bytes and one of words of 9 to 16, let them
  // through without a key or a look at the index: a word found there has been taken before,
  // so it is in the list already or waits in the batch. An entry is the word's bytes,
  // zero-padded (all zero for none: a word is never all zero bytes). A word of one byte may
  // land there too; it is dropped either way.
  constexpr int kShortBits = 14;   // 128 KiB
  constexpr int kMediumBits = 13;  // 128 KiB
  struct Medium {
    std::uint64_t first, second;
  };
  std::unique_ptr<std::uint64_t[]> recentShort(new std::uint64_t[std::size_t{1} << kShortBits]());
  std::unique_ptr<Medium[]> recentMedium(new Medium[std::size_t{1} << kMediumBits]());
  auto take = [&](const unsigned char* start, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(start);
    const std::uint64_t first = LoadPadded(p, size);
    if (size <= 8) {
      std::uint64_t& seen = recentShort[(first * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits)];
      if (seen == first) return;
      seen = first;
    } else if (size <= 16) {
      const std::uint64_t second = LoadPadded(p + 8, size - 8);
      Medium& seen =
          recentMedium[((first ^ (second * 0xE7037ED1A0B428DBull)) * 0x9E3779B97F4A7C15ull) >>
                       (64 - kMediumBits)];
      if (seen.first == first && seen.second == second) return;
      seen = Medium{first, second};
    }
    batch[batched] = Found{p, size};
    batched += size > 1;  // a word of one byte is dropped
    if (batched == kBatch) flush();
  };
  std::string carry;
  auto takeCarry = [&] {
    if (carry.size() > 1) list->AddHashed(carry, KeyOf(carry).hash);
    carry.clear();
  };

  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkSize + kPadding]);
  unsigned char* const data = buffer.get();
  while (std::size_t got = file.Read(reinterpret_cast<char*>(data), kChunkSize)) {
    std::size_t begin = 0;
    if (!carry.empty()) {
      for (unsigned char f; begin < got && (f = kFold[data[begin]]) != 0; ++begin)
        carry.push_back(static_cast<char>(f));
      if (begin == got) continue;
      takeCarry();
    }
    std::size_t end = got;
    while (end > begin && kFold[data[end - 1]] != 0) --end;
    for (std::size_t i = end; i < got; ++i) carry.push_back(static_cast<char>(kFold[data[i]]));
    std::memset(data + end, 0, kPadding);
    ScanWords(data + begin, end - begin, take);
    flush();
  }
  takeCarry();
  file.Close();
  if (words.capacity() > words.size() + words.size() / 2 + 4096) words.shrink_to_fit();
  return list;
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
      if (kept != i) words_[kept] = std::move(words_[i]);
      ++kept;
    }
  }
  if (kept == count) return;
  words_.resize(kept);
  index_.reset();
}

void TWordList::FillCheckList(TResultList& list) const { list.ReplaceEntries(words_); }

void TWordList::AppendToFile(const std::filesystem::path& fileName) const {
  TAppendFile file(fileName);
  // Room for all of it first, so that a disk too full for the whole append is reported
  // before a word is written, rather than after a word cut in two.
  std::uint64_t total = 0;
  for (const std::string& word : words_) total += 1 + word.size();
  file.Reserve(total);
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
