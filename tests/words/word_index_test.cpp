// SPDX-License-Identifier: MIT
// The hash index of the word lists on its own, with keys made up for the purpose: words that
// all share one hash, which no real word set is likely to produce, but which push the index's
// growth to its edge cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WordIndex.h"
#include "WordStore.h"

namespace {

using velmora::detail::Key;
using velmora::detail::WordIndex;
using velmora::detail::WordStore;

// `count` words, each recorded under `hash`, then each looked up.
void ExpectAllFoundUnderOneHash(std::uint64_t hash, int count) {
  WordStore words;
  WordIndex index(words);
  auto keyOf = [&](std::size_t i) { return Key{0, hash, words[i].size()}; };
  for (int i = 0; i < count; ++i) {
    // Appended: gcc 12 warns falsely (-Wrestrict) of "w" + std::to_string.
    words.Add(std::string("w").append(std::to_string(i)));
    const auto pos = static_cast<std::uint32_t>(i);
    ASSERT_EQ(index.Insert(words, words[pos], keyOf(pos), pos), pos) << i;
  }
  for (int i = 0; i < count; ++i) {
    const auto pos = static_cast<std::uint32_t>(i);
    ASSERT_EQ(index.Find(words, words[pos], keyOf(pos)), pos) << i;
    // Recorded already: the first position stays.
    ASSERT_EQ(index.Insert(words, words[pos], keyOf(pos), 99999), pos) << i;
  }
  EXPECT_TRUE(index.AllDistinct(words.size()));
  EXPECT_EQ(index.Find(words, "absent", Key{0, hash, 6}), WordIndex::kNone);
}

TEST(WordIndexTest, WordsOfOneHashStayFoundAsTheTableGrows) {
  // All ones: every word's home is the last slot of its shard, at every size, so that the run
  // of slots goes past the end of the table each time it grows. Zero: the first slot.
  for (const std::uint64_t hash : {~std::uint64_t{0}, std::uint64_t{0}}) {
    SCOPED_TRACE(hash);
    for (const int count : {5, 40, 70, 300, 2000}) {
      SCOPED_TRACE(count);
      ExpectAllFoundUnderOneHash(hash, count);
    }
  }
}

// A word read in place from a buffer, with bytes of other words after it, has the key of the
// same word on its own: the reading records words under the one and the lookups of a list
// made another way look them up under the other. Every size around the 8-byte parts.
TEST(KeyTest, AWordReadInPlaceHasTheKeyOfTheWordAlone) {
  for (std::size_t size = 1; size <= 41; ++size) {
    SCOPED_TRACE(size);
    std::string word;
    for (std::size_t i = 0; i < size; ++i)
      word.push_back(static_cast<char>('a' + (i * 7 + size) % 26));
    for (const char after : {'\0', 'q', '\xff'}) {
      std::string buffer = word + std::string(16, after);
      const Key alone = velmora::detail::KeyOf(word);
      const Key padded = velmora::detail::KeyOfPadded(buffer.data(), size);
      EXPECT_EQ(padded.prefix, alone.prefix);
      EXPECT_EQ(padded.hash, alone.hash);
      EXPECT_EQ(padded.size, alone.size);
    }
  }
}

}  // namespace

// A block that gave back part of its room and then grows again zeroed has zeros in all of the
// room it regains, also where it had written before and the system kept the pages: sizes from
// a fraction of a page to past a huge page, cut by a few bytes and by most of the block.
TEST(PodArrayTest, RoomRegainedAfterAShrinkComesBackZeroed) {
  using velmora::detail::PodArray;
  for (const std::size_t size : {std::size_t{3000}, std::size_t{300000}, std::size_t{1200000},
                                 std::size_t{1800000}, std::size_t{2600000}}) {
    for (const std::size_t kept : {size - 5, size / 2, size / 10}) {
      PodArray<unsigned char> bytes(size);
      for (std::size_t i = 0; i < size; ++i) bytes[i] = 0xAB;
      bytes.Truncate(kept);
      bytes.ShrinkToFit();
      bytes.GrowZeroed(size);
      std::size_t nonZero = 0;
      for (std::size_t i = kept; i < size; ++i) nonZero += bytes[i] != 0;
      EXPECT_EQ(nonZero, 0u) << "size " << size << ", kept " << kept;
      EXPECT_EQ(bytes[0], 0xAB);
      EXPECT_EQ(bytes[kept - 1], 0xAB);
    }
  }
}

// Asking for a block's pages ahead (all of them, or those from a value on, as a table that
// grew does) keeps every value it holds, and the values it has not written read zero: a small
// block on the heap, and large ones of small pages and of huge pages.
TEST(PodArrayTest, PopulatingKeepsTheValuesAndTheZeros) {
  using velmora::detail::PodArray;
  for (const std::size_t size : {std::size_t{3000}, std::size_t{300000}, std::size_t{2600000}}) {
    for (const std::size_t from : {std::size_t{0}, size / 3}) {
      PodArray<std::uint32_t> values(size / 2);
      for (std::size_t i = 0; i < size / 2; i += 7) values[i] = static_cast<std::uint32_t>(i + 1);
      values.Populate(from / 2);
      values.GrowZeroed(size);
      values.Populate(size / 2);
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < size; ++i)
        wrong += values[i] != (i < size / 2 && i % 7 == 0 ? i + 1 : 0);
      EXPECT_EQ(wrong, 0u) << "size " << size << ", from " << from;
    }
  }
}
