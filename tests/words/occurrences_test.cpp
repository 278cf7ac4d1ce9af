// SPDX-License-Identifier: MIT
// A list read with occurrences: each word's count and first offset, kept with the word through
// the list operations and handed to the result list.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "WordUnit.h"
#include "support/MemoryResultList.h"
#include "support/ReferenceWords.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::MemoryResultList;
using testing::TempDir;

// `first` is a zero-based byte offset into the file, not a word number: in "ab ab cd ab cd ef ab"
// the word "ef" has first 15.
struct Expected {
  std::string word;
  std::uint64_t count, first;
};

struct OccurrenceCase {
  const char* name;
  std::string text;
  std::vector<Expected> expected;
};
void PrintTo(const OccurrenceCase& c, std::ostream* os) { *os << c.name; }

class OccurrencesTest : public ::testing::TestWithParam<OccurrenceCase> {};

TEST_P(OccurrencesTest, CountsEveryTimeAndNotesTheFirst) {
  const OccurrenceCase& c = GetParam();
  TempDir dir;
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", c.text), TWordList::kWithOccurrences);
  ASSERT_TRUE(list->HasOccurrences());
  ASSERT_EQ(list->Occurrences().size(), static_cast<std::size_t>(list->Count()));
  std::vector<Expected> found;
  for (int i = 0; i < list->Count(); ++i)
    found.push_back(
        {std::string(list->Word(i)), list->Occurrence(i).count, list->Occurrence(i).first});
  // Stops here on a difference in length, as the loop below indexes c.expected by positions in
  // `found`.
  ASSERT_EQ(found.size(), c.expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(c.expected[i].word);
    EXPECT_EQ(found[i].word, c.expected[i].word);
    EXPECT_EQ(found[i].count, c.expected[i].count);
    EXPECT_EQ(found[i].first, c.expected[i].first);
  }
}

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// AcrossAReadBoundary puts 1048573 blanks first, so "Wor" lies before offset 1048576 and "ds" from
// it on. In LongerThanAReadChunk the long word runs from 2 to 3145729, a blank follows, and "yy"
// starts at 3145731, which is (3 << 20) + 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, OccurrencesTest,
    ::testing::Values(
        OccurrenceCase{"CaseFoldedTimesAreOneWord", "The the THE tHe", {{"the", 4, 0}}},
        OccurrenceCase{"RepeatsRightAfterTheFirst",
                       "ab ab cd ab cd ef ab",
                       {{"ab", 4, 0}, {"cd", 2, 6}, {"ef", 1, 15}}},
        OccurrenceCase{"ShortWordsAreNotCounted", "a ab a ab I", {{"ab", 2, 2}}},
        OccurrenceCase{"LongWordsToo",
                       "Supercalifragilistic x supercalifragilistic, medium'sized medium'sized",
                       {{"supercalifragilistic", 2, 0}, {"medium'sized", 2, 45}}},
        OccurrenceCase{"LastWordAtTheVeryEnd", "one two one", {{"one", 2, 0}, {"two", 1, 4}}},
        OccurrenceCase{
            "NothingAfterByte26", "one two\x1atwo three", {{"one", 1, 0}, {"two", 1, 4}}},
        // Multiples of 1 MiB are read boundaries whatever the chunk size.
        OccurrenceCase{"AcrossAReadBoundary",
                       Spaces((1 << 20) - 3) + "Words words" + Spaces(5) + "words",
                       {{"words", 3, (1 << 20) - 3}}},
        OccurrenceCase{"LongerThanAReadChunk",
                       "x " + std::string(3 << 20, 'q') + " yy " + std::string(3 << 20, 'q'),
                       {{std::string(3 << 20, 'q'), 2, 2}, {"yy", 1, (3 << 20) + 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that starts as a word list, a new word every few bytes, and goes on as a text whose
// words repeat: the reading changes how it counts on the way (at the checkpoints of 256 KiB,
// 512 KiB, 1 MiB...), and every count and first offset must stay right through it.
TEST(Occurrences, AWordListThatTurnsIntoAText) {
  // Writes i in base 26 after the "w", lowest digit first, with a for 0: name(1) is "wb", name(26)
  // is "wab", name(0) just "w". For i > 0 the last letter is never a, so different numbers give
  // different words.
  auto name = [](std::size_t i) {
    std::string word = "w";
    for (; i > 0; i /= 26) word += static_cast<char>('a' + i % 26);
    return word;
  };
  std::string text;
  // Each name comes once here, and together they take 221721 bytes, which puts the change to
  // repeating text before the checkpoint at 256 KiB (262144).
  for (std::size_t i = 0; i < 40000; ++i) text += name(i) + (i % 7 ? " " : "\n");
  std::mt19937 rng(1405);
  while (text.size() < (2u << 20)) {
    // Seven draws in eight take one of the first 300 names; the eighth may take a number from
    // 40000 up, a word the list part did not have.
    const std::size_t i = rng() % 8 ? rng() % 300 : rng() % 50000;
    std::string word = name(i);
    // Gives one word two spellings: number 5 is "wf" in the list part and "Wf" here, and both must
    // be counted together.
    if (i % 5 == 0) word[0] = 'W';
    text += word + (rng() % 9 ? " " : ".\r\n");
  }
  // The pair holds the count, then the offset, so `.first` here is the count, while
  // Occurrence(i).first is the offset.
  std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> reference;
  std::vector<std::string> order;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != 'w' && text[i] != 'W') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t end = i;
    std::string word;
    for (; end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])); ++end)
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[end])));
    i = end;
    if (word.size() < 2) continue;  // "w" alone is no word
    // A known word keeps its entry, and with it the offset of its first time; a new one starts at
    // count 0, and the next line makes it 1.
    auto [at, added] = reference.try_emplace(word, 0, start);
    ++at->second.first;
    if (added) order.push_back(word);
  }
  TempDir dir;
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", text), TWordList::kWithOccurrences);
  ASSERT_EQ(list->Count(), static_cast<int>(order.size()));
  for (int i = 0; i < list->Count(); ++i) {
    ASSERT_EQ(list->Word(i), order[static_cast<std::size_t>(i)]);
    const auto& expected = reference.at(order[static_cast<std::size_t>(i)]);
    ASSERT_EQ(list->Occurrence(i).count, expected.first) << order[static_cast<std::size_t>(i)];
    ASSERT_EQ(list->Occurrence(i).first, expected.second) << order[static_cast<std::size_t>(i)];
  }
}

TEST(Occurrences, OnlyWhenAskedFor) {
  TempDir dir;
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", "one two one"));
  EXPECT_EQ(list->Count(), 2);
  EXPECT_FALSE(list->HasOccurrences());
  EXPECT_TRUE(list->Occurrences().empty());
  MemoryResultList result;
  list->FillCheckList(result);
  EXPECT_TRUE(result.occurrences.empty()) << "nothing handed on for a list without them";
}

// Each remaining word keeps its own count and offset, whatever was taken out before it.
TEST(Occurrences, StayWithTheirWordsThroughTheListOperations) {
  TempDir dir;
  std::mt19937 rng(14);
  std::string text;
  // Digits become letters, 0 to a and 9 to j, so "w123X" turns into "wbcdX". The random case of
  // the last letter gives one word two spellings, and 4000 draws from 700 numbers make words
  // repeat.
  for (int i = 0; i < 4000; ++i) {
    // Appended, as gcc 12 warns falsely (-Wrestrict) of "w" + std::to_string; the ending is
    // drawn first, as gcc did for the sum.
    const char* ending = rng() % 3 ? "x" : "X";
    text.append("w").append(std::to_string(rng() % 700)).append(ending);
    for (char& c : text) c = c >= '0' && c <= '9' ? static_cast<char>('a' + (c - '0')) : c;
    text += rng() % 5 ? " " : "\n";
  }
  const std::filesystem::path file = dir.Write("text.txt", text);
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> reference;
  // Computed from the text in memory and left unchanged below: offsets refer to the file, so
  // removing other words must not alter them.
  for (const auto& r : testing::ReferenceOccurrences(text)) reference[r.word] = {r.count, r.first};

  auto list = TWordList::CreateFromFile(file, TWordList::kWithOccurrences);
  // A failed ASSERT leaves only this lambda, so the later steps still run. A word the reference
  // lacks makes at() throw.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(list->Occurrences().size(), static_cast<std::size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) {
      const std::string word(list->Word(i));
      const auto& expected = reference.at(word);
      ASSERT_EQ(list->Occurrence(i).count, expected.first) << word;
      ASSERT_EQ(list->Occurrence(i).first, expected.second) << word;
    }
  };
  check("read");
  // Takes out words 0, 3, 6 and so on, so the survivors move: old 1, 2, 4 become 0, 1, 2, and
  // their counts must move along. "notthere" does not occur in the text and must change nothing.
  TWordList known;
  for (int i = 0; i < list->Count(); i += 3) known.Add(std::string(list->Word(i)));
  known.Add("notthere");
  list->Subtract(known);
  check("Subtract");
  // First, middle and last place; Count() is read again after each deletion.
  list->DeleteAt(0);
  list->DeleteAt(list->Count() / 2);
  list->DeleteAt(list->Count() - 1);
  check("DeleteAt");
  const std::string removed(list->Word(5));
  list->Remove(removed);
  list->Remove("notthere");
  EXPECT_FALSE(list->Contains(removed));
  check("Remove");

  MemoryResultList result;
  list->FillCheckList(result);
  ASSERT_EQ(result.EntryCount(), list->Count());
  EXPECT_EQ(result.occurrencesSource, file);
  ASSERT_EQ(result.occurrences.size(), static_cast<std::size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(result.EntryText(i), list->Word(i));
    EXPECT_EQ(result.occurrences[i].count, list->Occurrence(i).count);
    EXPECT_EQ(result.occurrences[i].first, list->Occurrence(i).first);
  }

  // An added word gets a record of its own with count 0, which keeps Occurrences() as long as the
  // list. `check` cannot be used here, as the reference has no "added".
  list->Add("added");
  ASSERT_EQ(list->Occurrences().size(), static_cast<std::size_t>(list->Count()));
  EXPECT_EQ(list->Occurrence(list->Count() - 1).count, 0u) << "nothing is known of an added word";
  list->Subtract(*list);
  EXPECT_TRUE(list->Occurrences().empty());
}

}  // namespace
}  // namespace velmora
