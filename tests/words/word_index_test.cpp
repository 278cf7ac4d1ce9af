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
    words.Add("w" + std::to_string(i));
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

}  // namespace
