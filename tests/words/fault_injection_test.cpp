// SPDX-License-Identifier: MIT
// Faults while reading and appending, through the public operations: reads and writes that
// fail part-way, calls that are interrupted or stop short, a close that fails, a file that
// shrinks while it is read, and a dictionary file that changes between reading it and
// appending to it. Each shows the message a user would see and leaves the state a user can
// rely on: what was written stays, nothing else is touched, nothing stays open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileError.h"
#include "WordUnit.h"
#include "support/ExpectFileError.h"
#include "support/FaultInjection.h"
#include "support/MemoryResultList.h"
#include "support/ReferenceWords.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::FaultPlan;
using testing::ReadBytes;
using testing::ReferenceAppend;
using testing::ReferenceExtract;
using testing::RoomBeyondTheEnd;
using testing::RunInChild;
using testing::ScopedFaults;
using testing::TempDir;
using testing::ThrowsFileError;

// `size` bytes of text made of a few hundred distinct words, so that a reader needs several
// chunks and the plain model of the word rules still reads it quickly.
std::string ManyWords(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    int n = i % 400;
    text += "w";
    do {
      text += static_cast<char>('a' + n % 26);
      n /= 26;
    } while (n > 0);
    text += i % 17 == 0 ? "\r\n" : " ";
  }
  text.resize(size);
  return text;
}

// A list of `count` words as the result list hands them over: some ticked, some not.
std::unique_ptr<TWordList> TickedEntries(int count) {
  std::vector<testing::MemoryResultList::Entry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"entry" + std::to_string(i), i % 5 != 3});
  return TWordList::CreateFromChecked(testing::MemoryResultList(std::move(entries)));
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FaultHooksActive())
      GTEST_SKIP() << "the read/write/close hooks are not in front of the C library here";
  }
  TempDir dir;
};

TEST_F(FaultInjectionTest, ReadFailingPartWayGivesNoListAndClosesTheFile) {
  auto file = dir.Write("dictionary.txt", ManyWords(3 << 20));
  const auto expected = TWordList::CreateFromFile(file)->Words();
  for (std::size_t after : {std::size_t{0}, std::size_t{5000}, std::size_t{(1 << 20) + 777}}) {
    SCOPED_TRACE("fails after " + std::to_string(after) + " bytes");
    FaultPlan plan;
    plan.readFailsAfter = after;
    plan.readErrno = EIO;
    ScopedFaults faults(file, plan);
    std::unique_ptr<TWordList> list;
    EXPECT_FILE_ERROR(list = TWordList::CreateFromFile(file), 30, "I/O error 30");
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(faults.counts().failures, 1) << "the failed read is not retried";
    EXPECT_EQ(faults.counts().closes, 1) << "the file is closed after the failure";
  }
  EXPECT_EQ(TWordList::CreateFromFile(file)->Words(), expected) << "and reads well again";
}

TEST_F(FaultInjectionTest, InterruptedAndShortCallsAreRetriedUntilDone) {
  const std::string text = ManyWords((1 << 20) + 12345);
  auto file = dir.Write("dictionary.txt", text);
  const auto expected = TWordList::CreateFromFile(file)->Words();
  FaultPlan plan;
  plan.interruptEvery = 2;
  plan.largestTransfer = 4093;
  {
    ScopedFaults faults(file, plan);
    EXPECT_EQ(TWordList::CreateFromFile(file)->Words(), expected);
    EXPECT_GT(faults.counts().interrupts, 100);
  }
  auto entries = TickedEntries(20000);  // more than one batch of writes
  {
    ScopedFaults faults(file, plan);
    entries->AppendToFile(file);
    EXPECT_GT(faults.counts().interrupts, 10);
    EXPECT_EQ(faults.counts().failures, 0);
  }
  EXPECT_EQ(ReadBytes(file), ReferenceAppend(text, entries->Words()));
}

TEST_F(FaultInjectionTest, WriteFailingPartWayKeepsWhatWasWritten) {
  auto entries = TickedEntries(20000);
  const std::string appended = ReferenceAppend("", entries->Words());
  const struct {
    const char* name;
    std::string old;
    std::size_t after;
    int err;
  } rows[] = {
      {"no space on the first write", "known words", 0, ENOSPC},
      {"no space inside the first write", "known words", 10, ENOSPC},
      {"no space after the first batch", "known words", 70000, ENOSPC},
      {"quota exceeded", "known\n", 200, EDQUOT},
      {"device error", "known", 100000, EIO},
      {"end mark untouched when nothing is written", "old\x1a", 0, ENOSPC},
      {"end mark a space before what was written", "old\x1a", 3, ENOSPC},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = dir.Write("dictionary.txt", row.old);
    FaultPlan plan;
    plan.writeFailsAfter = row.after;
    plan.writeErrno = row.err;
    ScopedFaults faults(file, plan);
    EXPECT_FILE_ERROR(entries->AppendToFile(file), kDiskFull, "Disk full");
    EXPECT_EQ(faults.counts().closes, 1) << "the file is closed after the failure";
    // A final 26 becomes a space first, by a write of its own.
    std::string expected = row.old;
    std::size_t written = row.after;
    if (written > 0 && expected.back() == 26) {
      expected.back() = ' ';
      --written;
    }
    expected += appended.substr(0, written);
    EXPECT_EQ(ReadBytes(file), expected) << "every byte before the failure stays, nothing after";
    EXPECT_EQ(entries->Count(), 20000) << "the list is unchanged";
  }
}

TEST_F(FaultInjectionTest, AppendReservesItsRoomBeforeTheFirstWrite) {
  auto entries = TickedEntries(20000);
  const struct {
    const char* name;
    std::string old;
    int err;   // of the reservation
    int code;  // of the append; -1: it succeeds
  } rows[] = {
      {"no room", "known words", ENOSPC, kDiskFull},
      {"no room, end mark kept", "old\x1a", ENOSPC, kDiskFull},
      {"quota exceeded", "known words", EDQUOT, kDiskFull},
      {"file would grow too large", "known words", EFBIG, kDiskFull},
      // Where nothing can be reserved, the writes go on as they would without.
      {"file system cannot reserve", "known words", EOPNOTSUPP, -1},
      {"file system cannot reserve, end mark", "old\x1a", EOPNOTSUPP, -1},
      {"other failure to reserve", "known words", EINVAL, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = dir.Write("dictionary.txt", row.old);
    FaultPlan plan;
    plan.reserveErrno = row.err;
    ScopedFaults faults(file, plan);
    if (row.code == kDiskFull)
      EXPECT_FILE_ERROR(entries->AppendToFile(file), kDiskFull, "Disk full");
    else
      EXPECT_NO_THROW(entries->AppendToFile(file));
    EXPECT_EQ(faults.counts().reserves, 1);
    EXPECT_EQ(faults.counts().closes, 1);
    if (row.code == kDiskFull) {
      EXPECT_EQ(faults.counts().writes, 0) << "nothing is written";
      EXPECT_EQ(ReadBytes(file), row.old);
    } else {
      EXPECT_EQ(ReadBytes(file), ReferenceAppend(row.old, entries->Words()));
    }
    EXPECT_EQ(entries->Count(), 20000) << "the list is unchanged";
  }
}

TEST_F(FaultInjectionTest, FailingCloseAfterAppendingIsReported) {
  const struct {
    const char* name;
    int err;
    bool fails;  // with "Disk full"
  } rows[] = {
      {"device error", EIO, true},
      {"no space (delayed allocation)", ENOSPC, true},
      {"quota exceeded", EDQUOT, true},
      {"interrupted: the descriptor is gone, nothing was lost", EINTR, false},
  };
  auto entries = TickedEntries(3);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = dir.Write("dictionary.txt", "known");
    FaultPlan plan;
    plan.closeErrno = row.err;
    ScopedFaults faults(file, plan);
    if (row.fails)
      EXPECT_FILE_ERROR(entries->AppendToFile(file), kDiskFull, "Disk full");
    else
      EXPECT_NO_THROW(entries->AppendToFile(file));
    EXPECT_EQ(faults.counts().closes, 1) << "closed once, not twice";
    EXPECT_EQ(ReadBytes(file), "known entry0 entry1 entry2");
  }
}

TEST_F(FaultInjectionTest, DeviceThatFailsToStoreTheAppendIsReported) {
  // The writes went into the system's cache; only the flush to the device fails.
  auto entries = TickedEntries(3);
  auto file = dir.Write("dictionary.txt", "known");
  FaultPlan plan;
  plan.syncErrno = EIO;
  ScopedFaults faults(file, plan);
  EXPECT_FILE_ERROR(entries->AppendToFile(file), kDiskFull, "Disk full");
  EXPECT_EQ(faults.counts().syncs, 1);
  EXPECT_EQ(faults.counts().closes, 1) << "closed all the same";
}

TEST_F(FaultInjectionTest, FailingCloseAfterReadingLosesNothing) {
  // Every byte has been read by then; the list is complete.
  auto file = dir.Write("dictionary.txt", ManyWords(5000));
  const auto expected = TWordList::CreateFromFile(file)->Words();
  FaultPlan plan;
  plan.closeErrno = EIO;
  ScopedFaults faults(file, plan);
  EXPECT_EQ(TWordList::CreateFromFile(file)->Words(), expected);
  EXPECT_EQ(faults.counts().closes, 1);
}

TEST_F(FaultInjectionTest, FileThatShrinksWhileBeingReadGivesNoList) {
  auto file = dir.Write("dictionary.txt", ManyWords(3 << 20));
  FaultPlan plan;
  plan.afterRead = [&file](std::size_t readSoFar) {
    if (readSoFar == 1 << 20) std::filesystem::resize_file(file, 2 << 20);
  };
  ScopedFaults faults(file, plan);
  std::unique_ptr<TWordList> list;
  EXPECT_FILE_ERROR(list = TWordList::CreateFromFile(file), kReadBeyondEnd,
                    "Read beyond end of file");
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(faults.counts().bytesRead, std::size_t{2 << 20});
  EXPECT_EQ(faults.counts().closes, 1);
}

// Another program appends to the file all the time it is read: after every read of it, more
// words than were just read. The reading ends at the size the file had when it was opened, with
// the words up to there; the words appended since are left for the next reading.
TEST_F(FaultInjectionTest, FileThatGrowsWhileBeingReadIsReadUpToItsSizeAtOpening) {
  const std::string text = ManyWords(1 << 20);
  auto file = dir.Write("dictionary.txt", text);
  const int writer = ::open(file.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  std::string more;
  for (int i = 0; more.size() < (128 << 10); ++i) {
    more += " grow";
    for (int n = i; n > 0; n /= 26) more += static_cast<char>('a' + n % 26);
  }
  int appends = 0;
  constexpr int kMostAppends = 512;  // 64 MiB: an end to a reading that would not stop
  FaultPlan plan;
  plan.afterRead = [&](std::size_t) {
    if (appends<kMostAppends&& ::write(writer, more.data(), more.size())> 0) ++appends;
  };
  std::unique_ptr<TWordList> list;
  {
    ScopedFaults faults(file, plan);
    list = TWordList::CreateFromFile(file);
    EXPECT_EQ(faults.counts().bytesRead, text.size()) << "read up to the size at opening";
  }
  EXPECT_LT(appends, kMostAppends) << "the reading went on while the file grew";
  EXPECT_EQ(list->Words(), ReferenceExtract(text));
  // The next reading takes what was appended.
  EXPECT_TRUE(TWordList::CreateFromFile(file)->Contains("growb"));
  ::close(writer);
}

// An append that fails after its room was reserved gives back what it did not write, and so
// does one that ends well; what was written stays.
TEST_F(FaultInjectionTest, AppendGivesBackTheRoomItReservedAndDidNotWrite) {
  auto entries = TickedEntries(200000);  // about 2 MB
  const std::string appended = ReferenceAppend("", entries->Words());
  const struct {
    const char* name;
    std::size_t after;  // bytes written before the writes fail
    int err;
  } rows[] = {
      {"device error part-way", 100000, EIO},
      {"no space part-way", 70000, ENOSPC},
      {"whole append", FaultPlan::kNever, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = dir.Write("dictionary.txt", "known");
    FaultPlan plan;
    plan.writeFailsAfter = row.after;
    plan.writeErrno = row.err;
    {
      ScopedFaults faults(file, plan);
      if (row.err != 0)
        EXPECT_THROW(entries->AppendToFile(file), FileError);
      else
        EXPECT_NO_THROW(entries->AppendToFile(file));
      EXPECT_EQ(faults.counts().reserves, 1);
    }
    const std::size_t written = std::min(row.after, appended.size());
    EXPECT_EQ(ReadBytes(file), "known" + appended.substr(0, written));
    EXPECT_EQ(RoomBeyondTheEnd(file), 0u) << "room kept beyond the end";
  }
}

// The dictionary file changes between reading it and appending to it. Every row runs in a
// forked child (some need privileges or a mount namespace of their own) and reports the first
// step that went wrong, or kSkipped when the machine cannot make the change.
constexpr int kSkipped = 200;

enum Step {
  kAllDone = 0,
  kFirstReading,
  kMakingTheChange,
  kAppendFails,
  kFileUntouched,
  kListUnchanged,
  kReadingAgain,
  kAppendAfterUndo,
};

struct ChangeCase {
  const char* name;
  // Runs first in the child, before the dictionary is read; false: cannot be done here.
  std::function<bool(const std::filesystem::path& dir, const std::filesystem::path& file)> prepare;
  std::function<bool(const std::filesystem::path& dir, const std::filesystem::path& file)> change;
  std::function<void(const std::filesystem::path& dir, const std::filesystem::path& file)> undo;
  int code;             // of the failed append
  const char* message;  // of the failed append
  bool rereadFails;     // reading the file again fails the same way
  const char* skip;     // why a row is skipped; empty: the row always runs
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

bool Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}
std::string Quoted(const std::filesystem::path& p) {
  // Appends, not "'" + ...: gcc 12 at -O3 falsely warns (-Wrestrict) on a literal + a
  // temporary string.
  return std::string("'").append(p.string()).append("'");
}

class ChangedBetweenReadingAndAppending : public ::testing::TestWithParam<ChangeCase> {
 protected:
  void TearDown() override { Shell("chattr -i " + Quoted(file)); }
  TempDir dir;
  std::filesystem::path file = dir.path() / "dictionary.txt";
};

TEST_P(ChangedBetweenReadingAndAppending, AppendFailsAndLeavesEverythingAsItWas) {
  const ChangeCase& c = GetParam();
  const std::string old = "known words\nmore known words";
  testing::WriteBytes(file, old);
  auto entries = TickedEntries(4);
  const std::vector<std::string> slots = entries->Words();

  int result = RunInChild([&]() -> int {
    if (c.prepare && !c.prepare(dir.path(), file)) return kSkipped;
    std::unique_ptr<TWordList> dictionary = TWordList::CreateFromFile(file);
    if (dictionary->Words() != ReferenceExtract(old)) return kFirstReading;
    if (!c.change(dir.path(), file)) return *c.skip ? kSkipped : kMakingTheChange;
    if (!ThrowsFileError(
            "appending", [&] { entries->AppendToFile(file); }, c.code, c.message))
      return kAppendFails;
    // The file keeps its bytes; a folder in its place stays empty; a deleted one is not
    // created again.
    const bool untouched = std::filesystem::is_regular_file(file) ? ReadBytes(file) == old
                           : std::filesystem::is_directory(file)  ? std::filesystem::is_empty(file)
                                                                  : !std::filesystem::exists(file);
    if (!untouched) return kFileUntouched;
    if (entries->Words() != slots) return kListUnchanged;
    auto reread = [&] { return TWordList::CreateFromFile(file)->Words(); };
    if (c.rereadFails ? !ThrowsFileError("reading again", reread, c.code, c.message)
                      : reread() != ReferenceExtract(old))
      return kReadingAgain;
    if (c.undo) {
      c.undo(dir.path(), file);
      entries->AppendToFile(file);
      if (ReadBytes(file) != ReferenceAppend(old, slots)) return kAppendAfterUndo;
    }
    return kAllDone;
  });
  if (result == kSkipped) GTEST_SKIP() << c.skip;
  const char* steps[] = {"",
                         "the first reading",
                         "making the change",
                         "the append's error",
                         "leaving the file untouched",
                         "leaving the list unchanged",
                         "reading the file again",
                         "appending after the change was undone"};
  ASSERT_GE(result, 0) << "the child did not end normally";
  EXPECT_EQ(result, kAllDone) << "failed at " << (result < 8 ? steps[result] : "an exception");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBetweenReadingAndAppending,
    ::testing::Values(
        ChangeCase{"MountedReadOnly",
                   [](const auto&, const auto&) {
                     // A private mount namespace, so the read-only mount is seen by this child
                     // only.
                     return ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
                   },
                   [](const auto& dir, const auto&) {
                     return ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                    nullptr) == 0;
                   },
                   [](const auto& dir, const auto&) { ::umount(dir.c_str()); }, kAccessDenied,
                   "File access denied", false,
                   "no private mount namespace or bind mount here (needs CAP_SYS_ADMIN)"},
        ChangeCase{"MadeImmutable", nullptr,
                   [](const auto&, const auto& file) { return Shell("chattr +i " + Quoted(file)); },
                   [](const auto&, const auto& file) { Shell("chattr -i " + Quoted(file)); },
                   kAccessDenied, "File access denied", false,
                   "chattr +i is not available on this file system"},
        ChangeCase{"WriteRightTakenAway",
                   [](const auto& dir, const auto& file) {
                     // The file belongs to an unprivileged user, who then takes the write right
                     // away.
                     return ::chmod(dir.c_str(), 0755) == 0 &&
                            ::chown(file.c_str(), 65534, 65534) == 0 && testing::DropPrivileges();
                   },
                   [](const auto&, const auto& file) { return ::chmod(file.c_str(), 0444) == 0; },
                   [](const auto&, const auto& file) { ::chmod(file.c_str(), 0644); },
                   kAccessDenied, "File access denied", false,
                   "cannot hand the file to user 65534 and drop privileges here"},
        ChangeCase{"ReplacedByAFolder", nullptr,
                   [](const auto&, const auto& file) {
                     return std::filesystem::remove(file) &&
                            std::filesystem::create_directory(file);
                   },
                   nullptr, kAccessDenied, "File access denied", true, ""},
        ChangeCase{"Deleted", nullptr,
                   [](const auto&, const auto& file) { return std::filesystem::remove(file); },
                   nullptr, kFileNotFound, "File not found", true, ""}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
