// SPDX-License-Identifier: MIT
// Operations on finished lists, the result list hand-over and the dictionary append.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "FileError.h"
#include "TextFile.h"
#include "WordUnit.h"
#include "support/ExpectFileError.h"
#include "support/MemoryResultList.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::MemoryResultList;
using testing::TempDir;
using Words = std::vector<std::string>;

std::unique_ptr<TWordList> ListOf(const Words& words) {
  auto list = std::make_unique<TWordList>();
  for (const auto& w : words) list->Add(w);
  return list;
}

TEST(ListOperations, AddAndContainsKeepStepAfterEveryChange) {
  auto list = ListOf({"alpha", "beta", "gamma", "beta"});
  EXPECT_EQ(list->Count(), 4);
  EXPECT_TRUE(list->Contains("beta"));
  EXPECT_FALSE(list->Contains("Beta"));
  EXPECT_FALSE(list->Contains("delta"));

  list->DeleteAt(1);
  EXPECT_EQ(list->Words(), (Words{"alpha", "gamma", "beta"}));
  EXPECT_TRUE(list->Contains("beta")) << "the second copy is still there";
  list->Remove("beta");
  EXPECT_FALSE(list->Contains("beta"));
  list->Add("beta");
  list->Add("");
  EXPECT_TRUE(list->Contains("beta"));
  EXPECT_TRUE(list->Contains(""));
  EXPECT_EQ(list->Words(), (Words{"alpha", "gamma", "beta", ""}));
}

// A list grown one word at a time through many sizes of its storage, past the size from which
// its arrays are mapped from the system and grow by remapping: every word stays, in order.
TEST(ListOperations, ListGrownOneWordAtATimeKeepsEveryWord) {
  constexpr int kWords = 3000000;  // about 20 MB of words and 24 MB of word ends
  // "w" and the number, appended: gcc 12 warns falsely (-Wrestrict) of "w" + std::to_string.
  auto word = [](int i) { return std::string("w").append(std::to_string(i)); };
  TWordList list;
  for (int i = 0; i < kWords; ++i) list.Add(word(i));
  ASSERT_EQ(list.Count(), kWords);
  for (int i : {0, 1, 99999, 1234567, kWords - 1}) EXPECT_EQ(list.Word(i), word(i));
  EXPECT_TRUE(list.Contains("w2999999"));
  EXPECT_FALSE(list.Contains("w3000000"));
}

TEST(ListOperations, RemoveTakesOnlyTheFirstMatch) {
  auto list = ListOf({"a1", "b2", "a1", "c3"});
  list->Remove("zz");
  EXPECT_EQ(list->Count(), 4);
  list->Remove("a1");
  EXPECT_EQ(list->Words(), (Words{"b2", "a1", "c3"}));
  auto empty = ListOf({});
  empty->Remove("a1");
  EXPECT_EQ(empty->Count(), 0);
}

struct SubtractCase {
  const char* name;
  Words mine, theirs, left;
};
void PrintTo(const SubtractCase& c, std::ostream* os) { *os << c.name; }

class SubtractTest : public ::testing::TestWithParam<SubtractCase> {};

TEST_P(SubtractTest, RemovesEachWordOfTheOtherListInTurn) {
  const SubtractCase& c = GetParam();
  auto mine = ListOf(c.mine);
  auto theirs = ListOf(c.theirs);
  mine->Subtract(*theirs);
  EXPECT_EQ(mine->Words(), c.left);
  EXPECT_EQ(mine->Count(), static_cast<int>(c.left.size()));
  EXPECT_EQ(theirs->Words(), c.theirs) << "the other list is left alone";
  for (const auto& w : c.left) EXPECT_TRUE(mine->Contains(w)) << w;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubtractTest,
    ::testing::Values(
        SubtractCase{"OtherEmpty", {"one", "two"}, {}, {"one", "two"}},
        SubtractCase{"FromEmpty", {}, {"one"}, {}},
        SubtractCase{"KeepsOrderOfTheRest",
                     {"we", "saw", "the", "cat"},
                     {"the", "we", "dog"},
                     {"saw", "cat"}},
        SubtractCase{"Everything", {"ab", "cd"}, {"cd", "ab"}, {}},
        SubtractCase{
            "OneRemovalPerCopyInTheOther", {"x1", "yy", "x1", "x1"}, {"x1", "x1"}, {"yy", "x1"}},
        SubtractCase{"EmptySlotsCountAsWords", {"", "ab", "", ""}, {"", "zz", ""}, {"ab", ""}}),
    [](const ::testing::TestParamInfo<SubtractCase>& info) { return info.param.name; });

TEST(ListOperations, SubtractFromItselfLeavesNothing) {
  auto list = ListOf({"ab", "cd", "ab"});
  list->Subtract(*list);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->Contains("ab"));
}

TEST(ResultListHandOver, FillReplacesEntriesUnticked) {
  MemoryResultList result({{"old", true}});
  ListOf({"alpha", "beta"})->FillCheckList(result);
  ASSERT_EQ(result.EntryCount(), 2);
  EXPECT_EQ(result.EntryText(0), "alpha");
  EXPECT_EQ(result.EntryText(1), "beta");
  EXPECT_FALSE(result.EntryChecked(0));
  EXPECT_FALSE(result.EntryChecked(1));
}

TEST(ResultListHandOver, CreateFromCheckedKeepsOneSlotPerEntry) {
  MemoryResultList result({{"first", false}, {"Two Words", true}, {"third", false}});
  auto list = TWordList::CreateFromChecked(result);
  EXPECT_EQ(list->Words(), (Words{"", "Two Words", ""}));
  EXPECT_EQ(list->Count(), 3);
  EXPECT_TRUE(list->FileName().empty());
  EXPECT_EQ(TWordList::CreateFromChecked(MemoryResultList())->Count(), 0);
}

struct AppendCase {
  const char* name;
  std::string before;
  MemoryResultList::Entry entries[3];
  int entryCount;
  std::string after;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class AppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendTest, WritesASpaceBeforeEverySlotAndNothingElse) {
  const AppendCase& c = GetParam();
  TempDir dir;
  auto file = dir.Write("known.txt", c.before);
  MemoryResultList result(
      std::vector<MemoryResultList::Entry>(c.entries, c.entries + c.entryCount));
  TWordList::CreateFromChecked(result)->AppendToFile(file);
  EXPECT_EQ(testing::ReadBytes(file), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Format, AppendTest,
    ::testing::Values(
        AppendCase{"UntickedSlotsKeepTheirSpace",
                   "known words",
                   {{"alpha", true}, {"beta", false}, {"gamma", true}},
                   3,
                   "known words alpha  gamma"},
        AppendCase{"OnlyTheSecondTicked",
                   "x\n",
                   {{"a", false}, {"bee", true}, {"c", false}},
                   3,
                   "x\n  bee "},
        AppendCase{"NoEntriesWritesNothing", "keep\r\n", {}, 0, "keep\r\n"},
        AppendCase{"EditedTextAsTyped", "", {{"Two Words", true}}, 1, " Two Words"},
        AppendCase{"EndMarkAtTheEndBecomesASpace", "old\x1a", {{"new", true}}, 1, "old  new"},
        AppendCase{"EndMarkEarlierStays",
                   "a\x1a"
                   "b",
                   {{"new", true}},
                   1,
                   "a\x1a"
                   "b new"}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST(Append, AppendedWordsAreReadBackNextTime) {
  TempDir dir;
  auto file = dir.Write("known.txt", "Known words\x1a");
  MemoryResultList result({{"Two Words", true}, {"skipped", false}, {"fresh", true}});
  TWordList::CreateFromChecked(result)->AppendToFile(file);
  EXPECT_EQ(TWordList::CreateFromFile(file)->Words(), (Words{"known", "words", "two", "fresh"}));
}

TEST(Append, LargeListInOneGo) {
  TempDir dir;
  auto file = dir.Write("known.txt", "start");
  Words words;
  std::string expected = "start";
  for (int i = 0; i < 100000; ++i) {
    // Appends, not "w" + ...: gcc 12 at -O3 falsely warns (-Wrestrict) on a literal + a
    // temporary string.
    words.push_back(std::string("w").append(std::to_string(i)));
    expected.append(" ").append(words.back());
  }
  ListOf(words)->AppendToFile(file);
  EXPECT_EQ(testing::ReadBytes(file), expected);
}

#ifndef _WIN32
// Elsewhere no lock keeps other writers out (on Windows the sharing mode does).
TEST(Append, BytesAnotherProgramAppendsMeanwhileAreKept) {
  const struct {
    const char* name;
    const char* old;
    const char* after;
  } rows[] = {
      {"plain end", "known", "known theirs ours"},
      // The mark becomes a space; their bytes follow it, and the whole text follows them.
      {"end mark", "known\x1a", "known  theirs ours"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto file = dir.Write("known.txt", row.old);
    TAppendFile append(file);
    {
      std::ofstream other(file, std::ios::binary | std::ios::app);
      other << " theirs";
    }
    append.Write(" ours", 5);
    append.Close();
    EXPECT_EQ(testing::ReadBytes(file), row.after);
  }
}

// A final 26 that another program turns into another byte after the file was opened for
// appending, but before the first write, is that program's byte now: it stays as it is.
TEST(Append, EndMarkChangedMeanwhileByAnotherProgramIsKept) {
  const struct {
    const char* name;
    const char* theirs;  // appended by the other program after changing the byte
    const char* after;
  } rows[] = {
      {"byte changed", "", "oldX ours"},
      {"byte changed and text appended", " theirs", "oldX theirs ours"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto file = dir.Write("known.txt", "old\x1a");
    TAppendFile append(file);
    {
      const int other = ::open(file.c_str(), O_WRONLY);
      ASSERT_GE(other, 0);
      ASSERT_EQ(::pwrite(other, "X", 1, 3), 1);
      const std::string theirs = row.theirs;
      ASSERT_EQ(::pwrite(other, theirs.data(), theirs.size(), 4),
                static_cast<ssize_t>(theirs.size()));
      ::close(other);
    }
    append.Write(" ours", 5);
    append.Close();
    EXPECT_EQ(testing::ReadBytes(file), row.after);
  }
}

// Two appends of this program to one file run one after the other: one that starts while
// another is under way waits for it to end, and its text follows the other's whole.
TEST(Append, AnAppendWaitsForTheOneUnderWay) {
  TempDir dir;
  auto file = dir.Write("known.txt", "known\x1a");
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(started[0]);
    int result = 1;
    try {
      TAppendFile append(file);
      result = ::write(started[1], "!", 1) == 1 ? 0 : 2;
      // Under way for a while, in two writes with a pause between them.
      ::usleep(200000);
      append.Write(" first", 6);
      ::usleep(100000);
      append.Write(" whole", 6);
      append.Close();
    } catch (...) {
      result = 3;
    }
    ::_exit(result);
  }
  ::close(started[1]);
  char byte = 0;
  ASSERT_EQ(::read(started[0], &byte, 1), 1) << "the first append did not start";
  ::close(started[0]);
  ListOf({"second"})->AppendToFile(file);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ReadBytes(file), "known  first whole second");
}

// Another process appends short tokens, one write each, all the time a long list is
// appended: every token of both stays whole and in its order, and a final byte 26 is gone.
TEST(Append, AnotherProgramAppendingAllAlongLosesNothing) {
  constexpr int kWords = 400000;  // about 4 MB: dozens of writes
  auto list = std::make_unique<TWordList>();
  for (int i = 0; i < kWords; ++i) list->Add("ours" + std::to_string(i));
  for (const char* old : {"known", "known\x1a"}) {
    SCOPED_TRACE(old[5] == 26 ? "end mark" : "plain end");
    TempDir dir;
    auto file = dir.Write("known.txt", old);
    const off_t oldSize = static_cast<off_t>(std::strlen(old));
    struct Shared {
      std::atomic<bool> stop;
      std::atomic<int> written;
    };
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{{false}, {0}};
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Starts once the list's append has begun, so that both write at the same time.
      int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
      struct stat st {};
      while (!shared->stop && ::fstat(fd, &st) == 0 && st.st_size == oldSize) {
      }
      for (int i = 0; !shared->stop; ++i) {
        const std::string token = " zzconc" + std::to_string(i);
        if (::write(fd, token.data(), token.size()) != static_cast<ssize_t>(token.size()))
          ::_exit(1);
        shared->written = i + 1;
      }
      ::_exit(0);
    }
    list->AppendToFile(file);
    const int writtenDuring = shared->written;
    shared->stop = true;
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int theirs = shared->written;
    ::munmap(memory, sizeof(Shared));
    ASSERT_GT(writtenDuring, 0) << "the other writer never ran during the append";

    const std::string after = testing::ReadBytes(file);
    EXPECT_EQ(after.find('\x1a'), std::string::npos) << "the end mark was replaced";
    // Tokens between blanks: "known", then ours and theirs interleaved, each in its order.
    std::size_t at = 0;
    int nextOurs = 0, nextTheirs = 0;
    std::string problem;
    bool first = true;
    while (at < after.size() && problem.empty()) {
      if (after[at] == ' ') {
        ++at;
        continue;
      }
      std::size_t end = after.find(' ', at);
      if (end == std::string::npos) end = after.size();
      const std::string token = after.substr(at, end - at);
      at = end;
      if (first) {
        if (token != "known") problem = "the old text became \"" + token + "\"";
        first = false;
      } else if (nextOurs < kWords && token == list->Word(nextOurs)) {
        ++nextOurs;
      } else if (token == "zzconc" + std::to_string(nextTheirs)) {
        ++nextTheirs;
      } else {
        problem = "unexpected \"" + token.substr(0, 40) + "\" after " + std::to_string(nextOurs) +
                  " of ours and " + std::to_string(nextTheirs) + " of theirs";
      }
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(nextOurs, kWords);
    EXPECT_EQ(nextTheirs, theirs);
  }
}
#endif

TEST(Append, MissingFileIsNotCreated) {
  TempDir dir;
  auto file = dir.path() / "missing.txt";
  auto list = ListOf({"alpha"});
  EXPECT_FILE_ERROR(list->AppendToFile(file), kFileNotFound, "File not found");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(list->Words(), (Words{"alpha"}));
}

}  // namespace
}  // namespace velmora
