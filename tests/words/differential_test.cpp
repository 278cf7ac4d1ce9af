// SPDX-License-Identifier: MIT
// The fast lists against a plain model of the rules: one byte at a time, a linear search
// before each insertion, and removals one word after another.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "WordUnit.h"
#include "support/ReferenceWords.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::ReferenceExtract;
using testing::ReferenceRemove;
using testing::Words;

// Text made of a few awkward pieces, so that words repeat and cross every kind of border.
std::string AwkwardText(std::mt19937& rng, std::size_t size) {
  static const std::vector<std::string> pieces = {"a",
                                                  "B",
                                                  "ab",
                                                  "AB",
                                                  "Ab'",
                                                  "'",
                                                  "''",
                                                  "don't",
                                                  "X",
                                                  "xyz",
                                                  "XyZ",
                                                  "q",
                                                  " ",
                                                  "  ",
                                                  "\r\n",
                                                  "\n",
                                                  "\r",
                                                  "\t",
                                                  std::string(1, '\0'),
                                                  "-",
                                                  "1",
                                                  "\xe9",
                                                  "\xff",
                                                  "\x80",
                                                  "[",
                                                  "`",
                                                  "@",
                                                  "{",
                                                  "\x1a"};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> endMark(0, 400);
  std::string text;
  while (text.size() < size) {
    const std::string& piece = pieces[pick(rng)];
    if (piece == "\x1a" && endMark(rng) != 0) continue;  // keep end marks rare
    text += piece;
  }
  return text;
}

std::string RandomBytes(std::mt19937& rng, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(size, '\0');
  for (char& c : text) {
    c = static_cast<char>(byte(rng));
    if (c == 26) c = 'Z';
  }
  return text;
}

// The input of one round of the differential tests: random bytes, a text long enough to cross
// a chunk boundary at a random offset from it, or a short text.
std::string RandomInput(std::mt19937& rng, int round) {
  const std::size_t chunk = 1 << 20;
  if (round % 4 == 0) return RandomBytes(rng, 1 + rng() % 20000);
  if (round % 4 == 1) return AwkwardText(rng, chunk - 64 + rng() % 128);
  return AwkwardText(rng, 1 + rng() % 5000);
}

TEST(Differential, ExtractionMatchesTheByteRule) {
  testing::TempDir dir;
  std::mt19937 rng(20091120);
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomInput(rng, round);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(text.size()) + " bytes");
    auto list = TWordList::CreateFromFile(dir.Write("text.txt", text));
    ASSERT_EQ(list->Words(), ReferenceExtract(text));
  }
}

// Read with occurrences, on the inputs of ExtractionMatchesTheByteRule: the same words, and for
// each the number of times it occurs and the offset of its first byte the first time.
TEST(Differential, OccurrencesMatchTheByteRule) {
  testing::TempDir dir;
  std::mt19937 rng(20091120);
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomInput(rng, round);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(text.size()) + " bytes");
    auto list = TWordList::CreateFromFile(dir.Write("text.txt", text), TWordList::kWithOccurrences);
    const auto expected = testing::ReferenceOccurrences(text);
    ASSERT_EQ(list->Words(), ReferenceExtract(text));
    const std::vector<TOccurrence> occurrences = list->Occurrences();
    ASSERT_EQ(occurrences.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(occurrences[i].count, expected[i].count) << expected[i].word;
      ASSERT_EQ(occurrences[i].first, expected[i].first) << expected[i].word;
    }
  }
}

TEST(Differential, RemoveAndSubtractMatchOneRemovalAfterAnother) {
  std::mt19937 rng(7);
  // Small vocabularies with empty slots and duplicates, as lists from the result list have.
  const Words vocabulary = {"", "ab", "cd", "ef", "gh", "ab'", "Two Words"};
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  for (int round = 0; round < 300; ++round) {
    Words mine(rng() % 30), theirs(rng() % 30);
    for (auto& w : mine) w = vocabulary[pick(rng)];
    for (auto& w : theirs) w = vocabulary[pick(rng)];
    SCOPED_TRACE("round " + std::to_string(round));

    TWordList fast, other;
    for (const auto& w : mine) fast.Add(w);
    for (const auto& w : theirs) other.Add(w);
    Words expected = mine;
    if (round % 2 == 0) {
      for (const auto& w : theirs) ReferenceRemove(expected, w);
      fast.Subtract(other);
    } else {
      for (const auto& w : theirs) {
        ReferenceRemove(expected, w);
        fast.Remove(w);
        ASSERT_EQ(fast.Words(), expected);
      }
    }
    ASSERT_EQ(fast.Words(), expected);
    ASSERT_EQ(fast.Count(), static_cast<int>(expected.size()));
    for (const auto& w : vocabulary) {
      bool present = std::find(expected.begin(), expected.end(), w) != expected.end();
      ASSERT_EQ(fast.Contains(w), present) << w;
    }
  }
}

// A word list of a few MiB: almost every word is new, so the index is grown at once from
// what the first MiB predicts, and grows on past it. Words repeat now and then, in other
// cases and with other separators; the expected list is every word once, in order.
TEST(Differential, ALongListOfMostlyNewWordsKeepsEveryWordOnceInOrder) {
  testing::TempDir dir;
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> length(2, 20), letter(0, 25), coin(0, 99);
  const char* const separators[] = {" ", "\n", "\r\n", ", ", "-", "1", "\t\xe9"};
  std::string text;
  Words expected, seen;
  std::unordered_set<std::string> known;
  while (text.size() < (std::size_t{5} << 20)) {
    std::string word;
    if (!seen.empty() && coin(rng) < 5) {
      word = seen[rng() % seen.size()];  // an earlier word once more
    } else {
      for (int i = length(rng); i > 0; --i) word += static_cast<char>('a' + letter(rng));
      if (coin(rng) < 3) word[word.size() / 2] = '\'';
    }
    if (known.insert(word).second) {
      expected.push_back(word);
      seen.push_back(word);
    }
    if (coin(rng) < 20) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    text += word;
    text += separators[rng() % (sizeof separators / sizeof separators[0])];
  }
  auto list = TWordList::CreateFromFile(dir.Write("list.txt", text));
  ASSERT_EQ(list->Count(), static_cast<int>(expected.size()));
  ASSERT_EQ(list->Words(), expected);
  for (std::size_t i = 0; i < expected.size(); i += 97) ASSERT_TRUE(list->Contains(expected[i]));
  EXPECT_FALSE(list->Contains("a"));
  EXPECT_FALSE(list->Contains(expected[0] + "q'q"));

  // Every third word subtracted: the others stay, in order.
  TWordList some;
  Words left;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i % 3 == 0)
      some.Add(expected[i]);
    else
      left.push_back(expected[i]);
  }
  list->Subtract(some);
  EXPECT_EQ(list->Words(), left);
}

// Two lists read from files, the second a part of the first (in other cases, repeated, in
// another order) with words of its own: subtracting it removes exactly the words it holds,
// and the rest stay in order. The sizes put the second list's table at 1 to 60 times smaller
// than the first's, on both sides of the point where the lookups change their way.
TEST(Differential, SubtractingAListReadFromAFileRemovesTheWordsItHolds) {
  testing::TempDir dir;
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> length(2, 18), letter(0, 25);
  auto randomWord = [&] {
    std::string word;
    for (int i = length(rng); i > 0; --i) word += static_cast<char>('a' + letter(rng));
    return word;
  };
  Words mine;
  std::unordered_set<std::string> known;
  while (mine.size() < 60000) {
    std::string word = randomWord();
    if (known.insert(word).second) mine.push_back(word);
  }
  std::string mineText;
  for (const auto& w : mine) mineText += w + "\n";
  const auto minePath = dir.Write("mine.txt", mineText);

  for (const std::size_t every : {1, 2, 7, 25, 60}) {
    SCOPED_TRACE("one word in " + std::to_string(every));
    std::unordered_set<std::string> held;
    std::string theirText;
    for (std::size_t i = rng() % every; i < mine.size(); i += every) {
      std::string word = mine[i];
      held.insert(word);
      if (i % 3 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      theirText += word + (i % 5 == 0 ? " " + word + ", " : "\r\n");
      if (i % 4 == 0) theirText += randomWord() + "q'" + "\t";  // no word of mine has an '
    }
    auto list = TWordList::CreateFromFile(minePath);
    auto theirs = TWordList::CreateFromFile(dir.Write("theirs.txt", theirText));
    list->Subtract(*theirs);
    Words expected;
    for (const auto& w : mine)
      if (held.count(w) == 0) expected.push_back(w);
    ASSERT_EQ(list->Words(), expected);
    for (std::size_t i = 0; i < mine.size(); i += 101)
      ASSERT_EQ(list->Contains(mine[i]), held.count(mine[i]) == 0) << mine[i];
  }
}

}  // namespace
}  // namespace velmora
