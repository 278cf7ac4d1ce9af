// SPDX-License-Identifier: MIT
// The word store with ends of 8 and 16 bits: their high part steps up after 256 and 65536 bytes
// of words instead of 4 GiB, so lists that cross steps, and words that end just below, at and
// just above one, fit in a test. Each store is checked word by word against a plain list.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "WordStore.h"

namespace {

using velmora::detail::BasicWordStore;

// A store beside the plain list it should hold.
template <typename End>
struct Checked {
  BasicWordStore<End> store;
  std::vector<std::string> words;

  // A word of `length` bytes, different from its neighbours, added plainly or padded.
  void Add(std::size_t length, bool padded = false) {
    std::string word(length, static_cast<char>('a' + words.size() % 26));
    for (std::size_t k = 0; k < length; k += 7) word[k] = static_cast<char>('0' + k % 10);
    if (padded) {
      std::string buffer = word + std::string(16, '#');
      store.AddPadded(std::string_view(buffer.data(), length));
    } else {
      store.Add(word);
    }
    words.push_back(word);
  }
  void Erase(std::size_t i) {
    store.Erase(i);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
  }
  template <typename Keep>
  void KeepIf(Keep keep) {
    std::vector<std::string> kept;
    std::size_t next = 0;
    const std::size_t count = store.KeepIf([&](std::size_t i) {
      EXPECT_EQ(i, next++);
      const bool k = keep(i);
      if (k) kept.push_back(words[i]);
      return k;
    });
    EXPECT_EQ(count, kept.size());
    words = kept;
  }
  void Expect() const {
    ASSERT_EQ(store.size(), words.size());
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(store[i], words[i]) << "word " << i << " of " << words.size();
      store.PrefetchEnds(i);
      store.PrefetchBytes(i);
      bytes += words[i].size();
    }
    EXPECT_EQ(store.ByteCount(), bytes);
  }
};

// Ends at 8 bits: the words are given by length, and each case then adds a few short words, so
// that the steps recorded after each change are checked by the ends that come after them.
struct StepCase {
  const char* name;
  std::vector<std::size_t> lengths;
  enum Op { kNone, kErase, kKeepOdd, kKeepNone, kKeepFirst } op;
  std::size_t at;  // the word erased
};

TEST(WordStoreSteps, WordsEndingBelowAtAndAboveAStep) {
  const std::vector<StepCase> cases = {
      {"an end just below a step", {100, 155, 1, 3}, StepCase::kNone, 0},
      {"an end at a step", {100, 156, 1, 3}, StepCase::kNone, 0},
      {"an end just above a step", {100, 157, 1, 3}, StepCase::kNone, 0},
      {"an empty word at a step", {256, 0, 0, 5}, StepCase::kNone, 0},
      {"one word over two steps", {10, 600, 4}, StepCase::kNone, 0},
      {"the first word ends at a step", {256, 2}, StepCase::kNone, 0},
      {"many steps", {200, 200, 200, 200, 200, 200, 9}, StepCase::kNone, 0},
      {"erasing the word before a step", {100, 150, 10, 20}, StepCase::kErase, 1},
      {"erasing the word that crosses a step", {100, 150, 10, 20}, StepCase::kErase, 2},
      {"erasing after a step", {100, 150, 10, 20, 30}, StepCase::kErase, 3},
      {"erasing the last word, over a step", {250, 10}, StepCase::kErase, 1},
      {"erasing a word over two steps", {10, 600, 4, 250, 8}, StepCase::kErase, 1},
      {"erasing the first word, which ends at a step", {256, 1, 300}, StepCase::kErase, 0},
      {"erasing keeps a step at the same place", {300, 5, 5, 5}, StepCase::kErase, 2},
      {"keeping every other word across steps",
       {90, 90, 90, 90, 90, 90, 90},
       StepCase::kKeepOdd,
       0},
      {"keeping every other word, long ones", {10, 600, 300, 300, 5, 700}, StepCase::kKeepOdd, 0},
      {"keeping none", {200, 200, 200}, StepCase::kKeepNone, 0},
      {"keeping the first word", {300, 200, 200}, StepCase::kKeepFirst, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool padded : {false, true}) {
      Checked<std::uint8_t> list;
      for (const std::size_t length : c.lengths) list.Add(length, padded);
      list.Expect();
      switch (c.op) {
        case StepCase::kNone:
          break;
        case StepCase::kErase:
          list.Erase(c.at);
          break;
        case StepCase::kKeepOdd:
          list.KeepIf([](std::size_t i) { return i % 2 == 1; });
          break;
        case StepCase::kKeepNone:
          list.KeepIf([](std::size_t) { return false; });
          break;
        case StepCase::kKeepFirst:
          list.KeepIf([](std::size_t i) { return i == 0; });
          break;
      }
      list.Expect();
      for (const std::size_t length : {1, 120, 200, 3}) list.Add(length, padded);
      list.Expect();
      list.store.Clear();
      list.words.clear();
      list.Add(255, padded);
      list.Add(1, padded);
      list.Expect();
    }
  }
}

// Long runs of random changes, at 8 and 16 bits, and at the width the program uses (where no
// step comes).
template <typename End>
void ExpectRandomChangesKept(std::size_t maxLength, int rounds) {
  std::mt19937 random(4242);
  Checked<End> list;
  for (int round = 0; round < rounds; ++round) {
    const unsigned op = random() % 10;
    if (op < 6 || list.words.empty()) {
      list.Add(random() % 3 == 0 ? random() % maxLength : random() % 8, random() % 2 == 0);
    } else if (op < 8) {
      list.Erase(random() % list.words.size());
    } else if (op < 9) {
      const unsigned mask = random();
      list.KeepIf([&](std::size_t i) { return (mask >> (i % 32) & 1) != 0 || i % 3 == 0; });
    } else if (random() % 20 == 0) {
      list.store.Clear();
      list.words.clear();
    }
    if (round % 16 == 0) list.Expect();
    if (::testing::Test::HasFatalFailure()) return;
  }
  list.Expect();
}

TEST(WordStoreSteps, RandomChangesMatchAPlainList) {
  {
    SCOPED_TRACE("8 bits");
    ExpectRandomChangesKept<std::uint8_t>(400, 4000);
  }
  {
    SCOPED_TRACE("16 bits");
    ExpectRandomChangesKept<std::uint16_t>(30000, 3000);
  }
  {
    SCOPED_TRACE("32 bits");
    ExpectRandomChangesKept<std::uint32_t>(3000, 2000);
  }
}

}  // namespace
