// SPDX-License-Identifier: MIT
// Memory that runs out while a list is read or appended: whichever allocation fails, the
// operation stops with std::bad_alloc, gives no half-made list, leaves the file as it was (an
// append: what was written stays) and keeps no file open; a user reads "Out of memory.".
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#endif

#include "FileError.h"
#include "WordUnit.h"
#include "support/AllocationFaults.h"
#include "support/MemoryResultList.h"
#include "support/ReferenceWords.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::AllocationPlan;
using testing::ReadBytes;
using testing::ScopedAllocationFailure;
using testing::TempDir;

TEST(OutOfMemory, MessageAUserReads) {
  const struct {
    const char* name;
    std::exception_ptr error;
    const char* shown;
  } rows[] = {
      {"memory ran out", std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
      {"an array too long to allocate", std::make_exception_ptr(std::bad_array_new_length()),
       "Out of memory."},
      {"a file error", std::make_exception_ptr(FileError(kDiskFull)), "Disk full."},
      {"any other error", std::make_exception_ptr(std::runtime_error("Not a number")),
       "Not a number."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      std::rethrow_exception(row.error);
    } catch (const std::exception& e) {
      EXPECT_EQ(WithFullStop(ErrorMessage(e)), row.shown);
    }
  }
}

// The number of open descriptors of this process; -1 where that cannot be told.
int OpenDescriptors() {
#ifdef _WIN32
  return -1;
#else
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return -1;
  while (::readdir(fds)) ++count;
  ::closedir(fds);
  return count;
#endif
}

// Runs `prepare` and then `op` with the n-th allocation of `op` failing, for n = 0, 1, ... until
// `op` needs fewer allocations than that; `check(stopped)` looks at what was left after each run,
// where `stopped` tells whether it ended in std::bad_alloc (a request that may be dropped, such as
// giving back unused room, fails without stopping it). Returns the number of runs.
template <typename Prepare, typename Op, typename Check>
int FailEachAllocationInTurn(Prepare prepare, Op op, Check check) {
  const int descriptors = OpenDescriptors();
  for (std::size_t n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    bool stopped = false;
    prepare();
    {
      ScopedAllocationFailure failure(AllocationPlan{AllocationPlan::kNever, n});
      try {
        op();
      } catch (const std::bad_alloc&) {
        stopped = true;
      }
      if (failure.failures() == 0) return static_cast<int>(n);  // fewer allocations than n
    }
    check(stopped);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a file stayed open";
    if (::testing::Test::HasFailure()) return -1;
  }
}

TEST(OutOfMemory, ReadingStopsWithNoListWhereverMemoryRunsOut) {
  TempDir dir;
  // Words of every length class, one longer than a chunk, and a byte 26 near the end.
  std::string text =
      "Don't STOP the words, abcdefghijklmnopq and " + std::string(70000, 'x') + " e-mail zebra";
  for (int i = 0; i < 300; ++i) text += " word" + std::to_string(i);
  text += "\x1a hidden";
  auto file = dir.Write("dictionary.txt", text);
  const testing::Words expected = testing::ReferenceExtract(text);
  std::unique_ptr<TWordList> list;
  const int points = FailEachAllocationInTurn(
      [&] { list.reset(); }, [&] { list = TWordList::CreateFromFile(file); },
      [&](bool stopped) {
        if (stopped)
          EXPECT_EQ(list, nullptr) << "no list after a failure";
        else
          EXPECT_EQ(list->Words(), expected) << "a whole list when it went on";
      });
  EXPECT_GT(points, 3);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Words(), expected);
}

TEST(OutOfMemory, AppendingStopsAndKeepsTheListWhereverMemoryRunsOut) {
  TempDir dir;
  std::vector<testing::MemoryResultList::Entry> entries;
  for (int i = 0; i < 20000; ++i) entries.push_back({"entry" + std::to_string(i), i % 3 != 1});
  auto list = TWordList::CreateFromChecked(testing::MemoryResultList(std::move(entries)));
  const std::vector<std::string> slots = list->Words();
  const std::string old = "known\x1a";
  auto file = dir.Write("dictionary.txt", old);
  const std::string full = testing::ReferenceAppend(old, slots);
  const int points = FailEachAllocationInTurn(
      [&] { testing::WriteBytes(file, old); }, [&] { list->AppendToFile(file); },
      [&](bool stopped) {
        EXPECT_EQ(list->Words(), slots);
        // What was written before stays; nothing else changes.
        const std::string after = ReadBytes(file);
        if (stopped)
          EXPECT_TRUE(after == old || full.compare(0, after.size(), after) == 0);
        else
          EXPECT_EQ(after, full);
      });
  EXPECT_GT(points, 0);
  EXPECT_EQ(ReadBytes(file), full);
}

}  // namespace
}  // namespace velmora
