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

// What the index knows of a word before it looks: its first 8 bytes (zero-padded), its hash
// and its size.
struct Key {
  std::uint64_t prefix;
  std::uint64_t hash;
  std::size_t size;
};

// The bytes [8k, 8k + 8) of the word of `size` bytes at p, zero-padded, read with `Load`.
// Whether the word has such bytes is taken as a number, not by a branch: the sizes of the words
// of a text come at random, and a branch on them would be mispredicted about every other word.
// A part the word lacks is read from p (readable, unlike the bytes past the word) and is 0.
template <std::uint64_t (*Load)(const char*, std::size_t)>
inline std::uint64_t PartOf(const char* p, std::size_t size, std::size_t k) {
  const auto has = static_cast<std::size_t>(size > 8 * k);
  const std::size_t rest = (size - 8 * k) & (0 - has);  // size - 8k, or 0
  return Load(p + 8 * k * has, rest < 8 ? rest : 8);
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
// A slot of 8 bytes holds a tag, 28 bits of the word's hash with its size (up to 15) in the low
// four bits, and the position plus one (0 for a free slot, so that a new table is memory the
// system hands out zeroed): the words are compared only when the tags agree. Small slots keep
// the table (and the memory a new one costs) small; the table never copies a word into memory
// of its own.
class WordIndex {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // An index of `words`, with room for `expected` words before a shard grows.
  explicit WordIndex(const WordStore& words, std::size_t expected = 0) {
    const std::size_t size = ShardSizeFor(std::max(words.size(), expected));
    for (Shard& shard : shards_) {
      shard.slots = PodArray<Slot>(size);
      shard.slots.Populate();  // the words land all over it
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
    const Shard& shard = shards_[ShardOf(key.hash)];
    return Probe(shard, Home(key.hash, shard.mask), Tag(key),
                 [&](std::uint32_t pos) { return Same(words, pos, word); });
  }

  // Records `pos` as the first position of `word` unless the word is recorded already;
  // returns the position recorded for it (`pos` when it was recorded now). Every recorded
  // position must hold its word in `words`.
  std::uint32_t Insert(const WordStore& words, std::string_view word, const Key& key,
                       std::uint32_t pos) {
    const std::uint32_t tag = Tag(key);
    Shard& shard = shards_[ShardOf(key.hash)];
    std::size_t i = Home(key.hash, shard.mask);
    if (std::size_t end; EndsAtOnce(shard, i, tag, end)) {
      i = end;
    } else {
      for (;; i = (i + 1) & shard.mask) {
        const Slot& slot = shard.slots[i];
        if (slot.pos1 == 0) break;
        if (slot.tag == tag && Same(words, slot.pos1 - 1, word)) return slot.pos1 - 1;
      }
    }
    if ((shard.used + 1) * 4 > (shard.mask + 1) * 3) {
      GrowTo(shard, (shard.mask + 1) * 2, words);
      i = FreeSlot(shard, Home(key.hash, shard.mask));
    }
    shard.slots[i] = Slot{tag, pos + 1};
    ++shard.used;
    return pos;
  }

  // Hints to fetch the home slot of `key` and the next few, where a lookup goes on when the
  // home slot holds another word: they lie in the next cache line when the home slot is one of
  // the last of its own.
  void PrefetchSlot(const Key& key) const {
    const Shard& shard = shards_[ShardOf(key.hash)];
    const std::size_t home = Home(key.hash, shard.mask);
    Prefetch(&shard.slots[home]);
    Prefetch(&shard.slots[(home + kPrefetchRun) & shard.mask]);
  }

  // After PrefetchSlot: when the home slot of the word holds one with the same tag, the
  // position of that word (a likely match, whose bytes the lookup will compare), else kNone.
  std::uint32_t Candidate(const Key& key) const {
    const Shard& shard = shards_[ShardOf(key.hash)];
    const Slot& slot = shard.slots[Home(key.hash, shard.mask)];
    if (slot.pos1 == 0 || slot.tag != Tag(key)) return kNone;
    return slot.pos1 - 1;
  }

  // Calls found(pos) for the first position `pos` in `words` (this index's list) of every
  // word that `other` (the index of `theirs`) records too, in no set order; false, having
  // called nothing, when this index is too large for that (more than 2^28 slots) or more than
  // kMaxSharedRuns times larger than `other`.
  //
  // It goes through the slots of `other` in order, and takes from each slot's tag the hash
  // bits that place the word here too: a slot's home in either table is the low bits of the
  // same part of the hash. Going through one table in order goes through the other as a few
  // runs in order too (as many as it is times larger), so that both tables are read as the
  // system streams memory rather than one wait for every word; and no key is made, since a
  // word's bytes are read only when a slot here has its tag.
  template <typename Found>
  bool ForEachShared(const WordStore& words, const WordIndex& other, const WordStore& theirs,
                     Found&& found) const {
    for (std::size_t s = 0; s < kShards; ++s)
      if (shards_[s].mask >= kTagHomeLimit ||
          shards_[s].mask > kMaxSharedRuns * (other.shards_[s].mask + 1))
        return false;
    // The recorded slots of `other` are gathered kGather at a time, without a branch on each
    // (about a third of them are free, at random); their homes here are fetched kAhead slots
    // before they are looked up.
    constexpr std::size_t kGather = 256;
    constexpr std::size_t kAhead = 16;
    std::array<Slot, kGather> recorded;
    for (std::size_t s = 0; s < kShards; ++s) {
      const PodArray<Slot>& slots = other.shards_[s].slots;
      const Shard& shard = shards_[s];  // a word's shard is the same in both
      for (std::size_t from = 0; from < slots.size(); from += kGather) {
        const std::size_t to = std::min(from + kGather, slots.size());
        std::size_t count = 0;
        for (std::size_t j = from; j < to; ++j) {
          recorded[count] = slots[j];
          count += slots[j].pos1 != 0;
        }
        for (std::size_t k = 0; k < std::min(kAhead, count); ++k)
          Prefetch(&shard.slots[HomeOfTag(recorded[k].tag, shard.mask)]);
        for (std::size_t k = 0; k < count; ++k) {
          if (k + kAhead < count)
            Prefetch(&shard.slots[HomeOfTag(recorded[k + kAhead].tag, shard.mask)]);
          const Slot theirSlot = recorded[k];
          const std::uint32_t pos = Probe(
              shard, HomeOfTag(theirSlot.tag, shard.mask), theirSlot.tag,
              [&](std::uint32_t mine) { return Same(words, mine, theirs[theirSlot.pos1 - 1]); });
          if (pos != kNone) found(pos);
        }
      }
    }
    return true;
  }

  // The most runs in order that ForEachShared goes through a table in; with more, the runs
  // are too far apart for their memory to stream, and looking the words up costs less.
  static constexpr std::size_t kMaxSharedRuns = 8;

  // True when the `count` slots of the list hold `count` different words.
  bool AllDistinct(std::size_t count) const {
    std::size_t used = 0;
    for (const Shard& shard : shards_) used += shard.used;
    return used == count;
  }

 private:
  struct Slot {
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
  // The slots after the home slot that PrefetchSlot fetches too.
  static constexpr std::size_t kPrefetchRun = 3;
  // The tag keeps kTagHashBits of the hash above its size bits.
  static constexpr int kTagHashBits = 28;
  static constexpr int kTagSizeBits = 4;
  static constexpr std::uint32_t kTagSizeMask = (std::uint32_t{1} << kTagSizeBits) - 1;
  // Up to this shard size, the home of a slot follows from the hash bits that its tag keeps.
  static constexpr std::size_t kTagHomeLimit = std::size_t{1} << (kTagHashBits - kShardBits);

  // The tag keeps hash bits 36 to 63: the lowest kShardBits of them choose the shard, the
  // others are the low bits of the home, so that a shard can grow without the words.
  static std::size_t ShardOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kTagHashBits)) & (kShards - 1);
  }
  static std::size_t Home(std::uint64_t hash, std::size_t mask) {
    return static_cast<std::size_t>((hash >> (64 - kTagHashBits + kShardBits)) |
                                    (hash << (kTagHashBits - kShardBits))) &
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
    const auto size = static_cast<std::uint32_t>(key.size < kTagSizeMask ? key.size : kTagSizeMask);
    return (static_cast<std::uint32_t>(key.hash >> (64 - kTagHashBits)) << kTagSizeBits) | size;
  }

  // The position recorded in the run of slots of `shard` from `home` on whose tag is `tag`
  // and for which same(position) holds, or kNone: a lookup's probe, whatever the word is.
  template <typename IsSame>
  static std::uint32_t Probe(const Shard& shard, std::size_t home, std::uint32_t tag,
                             IsSame&& same) {
    if (std::size_t end; EndsAtOnce(shard, home, tag, end)) return kNone;
    for (std::size_t i = home;; i = (i + 1) & shard.mask) {
      const Slot& slot = shard.slots[i];
      if (slot.pos1 == 0) return kNone;
      if (slot.tag == tag && same(slot.pos1 - 1)) return slot.pos1 - 1;
    }
  }

  // True when a probe for `tag` from `home` ends at the home slot or the next one with no slot
  // of that tag on the way: the home slot is free, or it holds another tag and the next one is
  // free; `end` is then that free slot. Most probes for a word that is not recorded end there.
  // The two slots are taken with one branch, not one for each: whether the home slot is free
  // comes at random (the more often the fuller the table), and a branch on it alone was
  // mispredicted for about every other new word of a word list. The tests are summed, which
  // the compiler keeps as one value rather than as two branches.
  static bool EndsAtOnce(const Shard& shard, std::size_t home, std::uint32_t tag,
                         std::size_t& end) {
    const std::size_t next = (home + 1) & shard.mask;
    const Slot first = shard.slots[home];
    const std::uint64_t beyond = std::uint64_t{shard.slots[next].pos1} + (first.tag == tag);
    end = (home + (first.pos1 != 0)) & shard.mask;
    return static_cast<unsigned>(first.pos1 == 0) + static_cast<unsigned>(beyond == 0) != 0;
  }

  // With the tags equal: the word at `pos` is `word` byte for byte. Compared in place, a few
  // bytes at a time, reading only the bytes of the two words: most words are short, and a
  // call costs more than the comparison then.
  static bool Same(const WordStore& words, std::uint32_t pos, std::string_view word) {
    const std::string_view stored = words[pos];
    const std::size_t n = word.size();
    if (stored.size() != n) return false;
    const char* a = stored.data();
    const char* b = word.data();
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (Load8(a + i) != Load8(b + i)) return false;
      return Load8(a + n - 8) == Load8(b + n - 8);
    }
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
  }
  static std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static std::uint32_t Load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  static std::size_t FreeSlot(const Shard& shard, std::size_t home) {
    std::size_t i = home;
    while (shard.slots[i].pos1 != 0) i = (i + 1) & shard.mask;
    return i;
  }

  // The home of a slot with `tag` in a shard of `mask` + 1 slots, up to kTagHomeLimit slots.
  static std::size_t HomeOfTag(std::uint32_t tag, std::size_t mask) {
    return (tag >> (kTagSizeBits + kShardBits)) & mask;
  }

  // The home of a recorded slot in a shard of `mask` + 1 slots. Up to kTagHomeLimit slots it
  // follows from the tag; beyond that the hash is made again from the word.
  static std::size_t HomeOf(const Slot& slot, std::size_t mask, const WordStore& words) {
    if (mask < kTagHomeLimit) return HomeOfTag(slot.tag, mask);
    return Home(KeyOf(words[slot.pos1 - 1]).hash, mask);
  }

  // Grows a shard to `size` slots (a larger power of two) in place: the block grows (on
  // Linux its pages are remapped, and only the new ones are memory the system has to hand
  // out), then every slot moves to its place in the larger table. The slots are taken in
  // order from just after a free one, so that the run of slots a moved one is looked up
  // through holds only slots settled already: one whose home is the same lands no later than
  // where it was, one whose home lies beyond the old slots lands among moved ones there. A
  // slot whose run would go on past the end of the table, into the slots not settled yet, waits
  // in `waiting` until the others are settled. Should more wait than it holds, the shard is
  // made again in a new block. An exception (no memory for the block) leaves the shard as it
  // was when the block did not grow, else holding every word but not to be looked up in: the
  // owner drops the index then.
  static void GrowTo(Shard& shard, std::size_t size, const WordStore& words) {
    const std::size_t oldSize = shard.mask + 1;
    // The new part is not populated ahead: zeroing all of it at once would push the old
    // slots, which the loop below reads, out of the caches (20M distinct words: 10% slower).
    shard.slots.GrowZeroed(size);
    shard.mask = size - 1;
    std::size_t free = 0;
    while (shard.slots[free].pos1 != 0) ++free;  // there is one: a shard is at most 3/4 full
    std::array<Slot, 64> waiting;
    std::size_t waits = 0;
    for (std::size_t k = 1; k < oldSize; ++k) {
      const std::size_t j = (free + k) & (oldSize - 1);
      const Slot slot = shard.slots[j];
      if (slot.pos1 == 0) continue;
      shard.slots[j] = Slot{};
      std::size_t i = HomeOf(slot, shard.mask, words);
      while (shard.slots[i].pos1 != 0 && i < shard.mask) ++i;
      if (shard.slots[i].pos1 == 0) {
        shard.slots[i] = slot;
      } else if (waits < waiting.size()) {
        waiting[waits++] = slot;
      } else {
        shard.slots[j] = slot;
        Remake(shard, words, waiting.data(), waits);
        return;
      }
    }
    for (std::size_t w = 0; w < waits; ++w)
      shard.slots[FreeSlot(shard, HomeOf(waiting[w], shard.mask, words))] = waiting[w];
  }

  // Makes a shard again in a new block of the same size from its slots and `count` more.
  static void Remake(Shard& shard, const WordStore& words, const Slot* more, std::size_t count) {
    PodArray<Slot> old = std::move(shard.slots);
    shard.slots = PodArray<Slot>(old.size());
    shard.slots.Populate();
    for (std::size_t j = 0; j < old.size(); ++j)
      if (old[j].pos1 != 0)
        shard.slots[FreeSlot(shard, HomeOf(old[j], shard.mask, words))] = old[j];
    for (std::size_t w = 0; w < count; ++w)
      shard.slots[FreeSlot(shard, HomeOf(more[w], shard.mask, words))] = more[w];
  }

  std::array<Shard, kShards> shards_;
};

}  // namespace velmora::detail
