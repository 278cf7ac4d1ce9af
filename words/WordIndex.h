// SPDX-License-Identifier: MIT
// The hash index of a word list: from a word to the position of its first slot in the
// list's words, and the keys (prefix, hash, size) it is looked up by. Internal to the word
// lists.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "WordStore.h"

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>  // _umul128
#endif

namespace velmora::detail {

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

// An open-addressing table from a word to the position of its first slot in the list's
// words. It is made of 4 shards, chosen by two bits of the hash; each is a table with
// linear probing, at most three quarters full, that doubles on its own, so that while the
// table grows only one shard's old slots are held besides it.
//
// A slot of 16 bytes holds the word's first 8 bytes, 24 bits of its hash with its size (up to
// 255) in the low byte, and the position plus one (0 for a free slot, so that a new table is
// memory the system hands out zeroed): a word of up to 8 bytes is compared without looking at
// the words, a longer one only when all of that agrees. The table never copies a word into
// memory of its own.
class WordIndex {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // An index of `words`, with room for `expected` words before a shard grows.
  explicit WordIndex(const WordStore& words, std::size_t expected = 0) {
    const std::size_t size = ShardSizeFor(std::max(words.size(), expected));
    for (Shard& shard : shards_) {
      shard.slots = PodArray<Slot>(size);
      shard.mask = size - 1;
    }
    for (std::size_t i = 0; i < words.size(); ++i)
      Insert(words, words[i], KeyOf(words[i]), static_cast<std::uint32_t>(i));
  }

  // Grows the table at once to its size for `expected` words, so that it does not grow
  // step by step while they are added.
  void Reserve(const WordStore& words, std::size_t expected) {
    const std::size_t size = ShardSizeFor(expected);
    for (Shard& shard : shards_)
      if (shard.mask + 1 < size) GrowTo(shard, size, words);
  }

  // The first position of `word`, or kNone.
  std::uint32_t Find(const WordStore& words, std::string_view word, const Key& key) const {
    const std::uint32_t tag = Tag(key);
    const Shard& shard = shards_[ShardOf(key.hash)];
    for (std::size_t i = Home(key.hash, shard.mask);; i = (i + 1) & shard.mask) {
      const Slot& slot = shard.slots[i];
      if (slot.pos1 == 0) return kNone;
      if (slot.prefix == key.prefix && slot.tag == tag && SameRest(words, slot.pos1 - 1, word))
        return slot.pos1 - 1;
    }
  }

  // Records `pos` as the first position of `word` unless the word is recorded already;
  // returns the position recorded for it (`pos` when it was recorded now). Every recorded
  // position must hold its word in `words`.
  std::uint32_t Insert(const WordStore& words, std::string_view word, const Key& key,
                       std::uint32_t pos) {
    const std::uint32_t tag = Tag(key);
    Shard& shard = shards_[ShardOf(key.hash)];
    std::size_t i = Home(key.hash, shard.mask);
    for (;; i = (i + 1) & shard.mask) {
      const Slot& slot = shard.slots[i];
      if (slot.pos1 == 0) break;
      if (slot.prefix == key.prefix && slot.tag == tag && SameRest(words, slot.pos1 - 1, word))
        return slot.pos1 - 1;
    }
    if ((shard.used + 1) * 4 > (shard.mask + 1) * 3) {
      GrowTo(shard, (shard.mask + 1) * 2, words);
      i = FreeSlot(shard, Home(key.hash, shard.mask));
    }
    shard.slots[i] = Slot{key.prefix, tag, pos + 1};
    ++shard.used;
    return pos;
  }

  void PrefetchSlot(const Key& key) const {
    const Shard& shard = shards_[ShardOf(key.hash)];
    Prefetch(&shard.slots[Home(key.hash, shard.mask)]);
  }

  // After PrefetchSlot: when the home slot of a word of more than 8 bytes holds a word with
  // the same prefix and tag, the position of that word (a likely match, whose bytes the
  // lookup will compare), else kNone.
  std::uint32_t Candidate(const Key& key) const {
    if (key.size <= 8) return kNone;
    const Shard& shard = shards_[ShardOf(key.hash)];
    const Slot& slot = shard.slots[Home(key.hash, shard.mask)];
    if (slot.pos1 == 0 || slot.prefix != key.prefix || slot.tag != Tag(key)) return kNone;
    return slot.pos1 - 1;
  }

  // True when the `count` slots of the list hold `count` different words.
  bool AllDistinct(std::size_t count) const {
    std::size_t used = 0;
    for (const Shard& shard : shards_) used += shard.used;
    return used == count;
  }

 private:
  struct Slot {
    std::uint64_t prefix;
    std::uint32_t tag;
    std::uint32_t pos1;
  };
  struct Shard {
    PodArray<Slot> slots;
    std::size_t mask = 0;
    std::size_t used = 0;
  };
  static constexpr int kShardBits = 2;
  static constexpr std::size_t kShards = std::size_t{1} << kShardBits;
  static constexpr std::size_t kMinShardSize = 8;
  // Up to this shard size, the home of a slot follows from the hash bits that its tag keeps.
  static constexpr std::size_t kTagHomeLimit = std::size_t{1} << (24 - kShardBits);

  // The tag keeps hash bits 40 to 63: the lowest kShardBits of them choose the shard, the
  // others are the low bits of the home, so that a shard can grow without the words.
  static std::size_t ShardOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> 40) & (kShards - 1);
  }
  static std::size_t Home(std::uint64_t hash, std::size_t mask) {
    return static_cast<std::size_t>((hash >> (40 + kShardBits)) | (hash << (24 - kShardBits))) &
           mask;
  }

  // The size of a shard that holds its part of `count` words at most three quarters full.
  static std::size_t ShardSizeFor(std::size_t count) {
    const std::size_t perShard = count / kShards + 1;
    std::size_t size = kMinShardSize;
    while (size * 3 < perShard * 4) size *= 2;
    return size;
  }

  static std::uint32_t Tag(const Key& key) {
    const auto size = static_cast<std::uint32_t>(key.size < 255 ? key.size : 255);
    return (static_cast<std::uint32_t>(key.hash >> 32) & 0xFFFFFF00u) | size;
  }

  // With prefix and tag equal: the bytes after the first 8 decide (there are none for a
  // word of up to 8 bytes, whose size the tag holds exactly).
  static bool SameRest(const WordStore& words, std::uint32_t pos, std::string_view word) {
    if (word.size() <= 8) return true;
    const std::string_view stored = words[pos];
    return stored.size() == word.size() &&
           std::memcmp(stored.data() + 8, word.data() + 8, word.size() - 8) == 0;
  }

  static std::size_t FreeSlot(const Shard& shard, std::size_t home) {
    std::size_t i = home;
    while (shard.slots[i].pos1 != 0) i = (i + 1) & shard.mask;
    return i;
  }

  // Grows a shard to `size` slots (a larger power of two). Up to kTagHomeLimit slots the
  // home of a slot follows from its tag, and the slots of the old table land in runs in
  // order; beyond that the hash is made again, from the slot for a word of up to 8 bytes,
  // else from the words.
  static void GrowTo(Shard& shard, std::size_t size, const WordStore& words) {
    PodArray<Slot> old = std::move(shard.slots);
    const std::size_t oldMask = shard.mask;
    try {
      shard.slots = PodArray<Slot>(size);
    } catch (...) {
      shard.slots = std::move(old);
      throw;
    }
    shard.mask = shard.slots.size() - 1;
    const bool fromTag = shard.mask < kTagHomeLimit;
    for (std::size_t j = 0; j <= oldMask; ++j) {
      const Slot& slot = old[j];
      if (slot.pos1 == 0) continue;
      std::size_t home;
      if (fromTag) {
        home = (slot.tag >> (8 + kShardBits)) & shard.mask;
      } else if (const std::size_t size = slot.tag & 0xFFu; size <= 8) {
        home = Home(HashOf<LoadExact>(slot.prefix, nullptr, size), shard.mask);
      } else {
        home = Home(KeyOf(words[slot.pos1 - 1]).hash, shard.mask);
      }
      shard.slots[FreeSlot(shard, home)] = slot;
    }
  }

  std::array<Shard, kShards> shards_;
};

}  // namespace velmora::detail
