// SPDX-License-Identifier: MIT
// Faults during the window's file work, driven through its buttons: a disk that fills up or a
// close that fails during "Add and save", a dictionary file that becomes read-only, immutable,
// a folder or a link to a device between the comparison and "Add and save" (a deleted one is in
// the workflow tests), too many open files, and reads that fail part-way. Each shows its message in
// the error box and leaves the window in the state the user can go on from: the result list keeps
// its entries and ticks, "Add and save" stays enabled, and the words written before the failure
// stay in the file.
#include <QMessageBox>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Application.h"
#include "Builds.h"
#include "Encoding.h"
#include "WindowTest.h"
#include "support/FaultInjection.h"

namespace velmora::testing {
namespace {

class FaultInjectionGuiTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!FaultHooksActive())
      GTEST_SKIP() << "the read/write/close hooks are not in front of the C library here";
  }

  // A comparison of "known words" with four new words, the second unticked.
  void CompareAndUntickOne() {
    CompareWords("known words", "alpha beta known gamma delta");
    ClickCheckBox(1);
    ASSERT_EQ(Counter(), "3 of 4 items selected");
  }

  std::filesystem::path Dictionary() const { return Folder() / "known words.txt"; }
};

// ---- A write or close that fails during "Add and save" ----

struct AppendFault {
  const char* name;
  FaultPlan plan;
  std::string fileAfter;  // the dictionary file after the failed "Add and save"
};
void PrintTo(const AppendFault& f, std::ostream* os) { *os << f.name; }

FaultPlan DiskFullAfter(std::size_t bytes) {
  FaultPlan plan;
  plan.writeFailsAfter = bytes;
  plan.writeErrno = ENOSPC;
  return plan;
}
FaultPlan CloseFails() {
  FaultPlan plan;
  plan.closeErrno = EIO;
  return plan;
}

class AppendFaultTest : public FaultInjectionGuiTest,
                        public ::testing::WithParamInterface<std::tuple<BuildCase, AppendFault>> {};

TEST_P(AppendFaultTest, ErrorBoxAndTheResultListStaysForAnotherTry) {
  const auto& [build, fault] = GetParam();
  Start(build.build());
  CompareAndUntickOne();
  const WindowState before = State();

  {
    ScopedFaults faults(Dictionary(), fault.plan);
    Click(form->Button6);
    EXPECT_EQ(faults.counts().closes, 1) << "the dictionary file is closed after the failure";
  }
  ExpectOneErrorBox("Disk full.");
  EXPECT_EQ(ReadBytes(Dictionary()), fault.fileAfter) << "the words written before stay";
  EXPECT_EQ(State(), before);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone";

  // Space was made: the same entries are added again, and this time the handler finishes.
  Click(form->Button6);
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(Dictionary()), fault.fileAfter + " alpha  gamma delta");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(form->Button6->isEnabled());
  EXPECT_EQ(Counter(), "0 of 0 items selected");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AppendFaultTest,
    ::testing::Combine(
        ::testing::ValuesIn(kBuilds),
        ::testing::Values(AppendFault{"DiskFullOnTheFirstByte", DiskFullAfter(0), "known words"},
                          AppendFault{"DiskFullPartWay", DiskFullAfter(9), "known words alpha  g"},
                          AppendFault{"CloseFails", CloseFails(),
                                      "known words alpha  gamma delta"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---- The dictionary file changes between the comparison and "Add and save" ----

bool Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}
std::string Quoted(const std::filesystem::path& p) {
  // Appends, not "'" + ...: gcc 12 at -O3 falsely warns (-Wrestrict) on a literal + a
  // temporary string.
  return std::string("'").append(p.string()).append("'");
}

struct FileChange {
  const char* name;
  // Makes the change; an empty result, or the reason why the machine cannot make it.
  std::function<std::string(const std::filesystem::path& folder, const std::filesystem::path& file)>
      change;
  std::function<void(const std::filesystem::path& folder, const std::filesystem::path& file)> undo;
};
void PrintTo(const FileChange& c, std::ostream* os) { *os << c.name; }

class FileChangeTest : public FaultInjectionGuiTest,
                       public ::testing::WithParamInterface<FileChange> {
 protected:
  void TearDown() override {
    if (undo_) undo_();
    FaultInjectionGuiTest::TearDown();
  }
  std::function<void()> undo_;
};

TEST_P(FileChangeTest, AddAndSaveIsDeniedAndTheResultListStays) {
  const FileChange& c = GetParam();
  Start();
  CompareAndUntickOne();
  const WindowState before = State();

  const std::string cannot = c.change(Folder(), Dictionary());
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  if (c.undo) undo_ = [this, &c] { c.undo(Folder(), Dictionary()); };
  Click(form->Button6);
  ExpectOneErrorBox("File access denied.");
  EXPECT_EQ(State(), before);
  if (std::filesystem::is_symlink(Dictionary()))
    ;  // a device: what it was given cannot be read back
  else if (std::filesystem::is_directory(Dictionary()))
    EXPECT_TRUE(std::filesystem::is_empty(Dictionary()));
  else
    EXPECT_EQ(ReadBytes(Dictionary()), "known words");

  if (!undo_) return;
  undo_();
  undo_ = nullptr;
  Click(form->Button6);
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(Dictionary()), "known words alpha  gamma delta");
  EXPECT_EQ(form->Label1->text(), "5 items found");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangeTest,
    ::testing::Values(
        FileChange{"MountedReadOnly",
                   [](const auto& folder, const auto&) -> std::string {
                     // A mount namespace of this test's own (the window's thread, which does all
                     // the file work, moves into it), in which the folder is bound read-only onto
                     // itself.
                     if (::unshare(CLONE_NEWNS) != 0 ||
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                       return "no private mount namespace here (needs CAP_SYS_ADMIN)";
                     if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
                       return "no bind mount here";
                     if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                 nullptr) != 0) {
                       ::umount(folder.c_str());
                       return "no read-only remount here";
                     }
                     return "";
                   },
                   [](const auto& folder, const auto&) { ::umount(folder.c_str()); }},
        FileChange{"MadeImmutable",
                   [](const auto&, const auto& file) -> std::string {
                     return Shell("chattr +i " + Quoted(file))
                                ? ""
                                : "chattr +i is not available on this file system";
                   },
                   [](const auto&, const auto& file) { Shell("chattr -i " + Quoted(file)); }},
        FileChange{"ReplacedByALinkToADevice",
                   [](const auto&, const auto& file) -> std::string {
                     std::filesystem::remove(file);
                     std::filesystem::create_symlink("/dev/null", file);
                     return "";
                   },
                   [](const auto&, const auto& file) {
                     std::filesystem::remove(file);
                     WriteBytes(file, "known words");
                   }},
        FileChange{"ReplacedByAFolder",
                   [](const auto&, const auto& file) -> std::string {
                     std::filesystem::remove(file);
                     std::filesystem::create_directory(file);
                     return "";
                   },
                   [](const auto&, const auto& file) {
                     std::filesystem::remove(file);
                     WriteBytes(file, "known words");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Too many open files ----

// Uses up every file descriptor this process may open, until destroyed: the soft limit goes
// down to just above the descriptors in use and the rest are taken by /dev/null.
class DescriptorsUsedUp {
 public:
  DescriptorsUsedUp() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    int highest = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
      while (dirent* entry = ::readdir(fds)) highest = std::max(highest, std::atoi(entry->d_name));
      ::closedir(fds);
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest + 8);
    if (lowered.rlim_cur > saved_.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return;
    lowered_ = true;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    usedUp_ = errno == EMFILE;
  }
  ~DescriptorsUsedUp() { GiveBack(); }
  // Closes the descriptors taken and restores the limit.
  void GiveBack() {
    for (int fd : taken_) ::close(fd);
    taken_.clear();
    if (lowered_) ::setrlimit(RLIMIT_NOFILE, &saved_);
    lowered_ = false;
  }
  bool usedUp() const { return usedUp_; }

 private:
  rlimit saved_{};
  bool lowered_ = false;
  bool usedUp_ = false;
  std::vector<int> taken_;
};

// Only "Add and save" is tried this way: a file dialog starts a thread whose event loop
// needs descriptors of its own, and GLib aborts the process when it gets none. The
// descriptors are given back as soon as opening the dictionary has failed, so that the error
// box (and the undefined-behaviour checker, which needs a pipe to check a call) can work.
TEST_F(FaultInjectionGuiTest, TooManyOpenFilesDuringAddAndSave) {
  Start();
  CompareAndUntickOne();
  const WindowState before = State();
  int openError = 0;
  {
    DescriptorsUsedUp full;
    if (!full.usedUp()) GTEST_SKIP() << "cannot lower RLIMIT_NOFILE here";
    FaultPlan plan;
    plan.afterFailedOpen = [&](int err) {
      openError = err;
      full.GiveBack();
    };
    ScopedFaults faults(Dictionary(), plan);
    Click(form->Button6);
  }
  EXPECT_EQ(openError, EMFILE);
  ExpectOneErrorBox("Too many open files.");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(ReadBytes(Dictionary()), "known words");

  // With descriptors free again, the same click adds the words.
  Click(form->Button6);
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(Dictionary()), "known words alpha  gamma delta");
}

// ---- Reads that fail part-way ----

FaultPlan ReadFailsAfter(std::size_t bytes) {
  FaultPlan plan;
  plan.readFailsAfter = bytes;
  plan.readErrno = EIO;
  plan.largestTransfer = 4;
  return plan;
}

TEST_F(FaultInjectionGuiTest, DictionaryReadFailingPartWayKeepsThePreviousLabel) {
  Start();
  const auto dictionary = File("known words.txt", "known words and more known words");
  FaultPlan shrinks;
  shrinks.largestTransfer = 4;
  shrinks.afterRead = [&dictionary](std::size_t readSoFar) {
    if (readSoFar == 8) std::filesystem::resize_file(dictionary, 12);
  };
  const struct {
    const char* name;
    FaultPlan plan;
    QString error;
  } rows[] = {
      {"device error part-way", ReadFailsAfter(10), "I/O error 30."},
      {"cut short by another program", shrinks, "Read beyond end of file."},
  };
  ChooseDictionary(File("first.txt", "first"));
  ASSERT_EQ(form->Label1->text(), "1 items found");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    desktop.boxes.clear();
    {
      ScopedFaults faults(dictionary, row.plan);
      ChooseDictionary(dictionary);
    }
    ExpectOneErrorBox(row.error);
    EXPECT_EQ(form->Edit1->text(), QStringFromPath(dictionary));
    EXPECT_EQ(form->Label1->text(), "1 items found");
    EXPECT_TRUE(Entries().isEmpty());
  }
}

TEST_F(FaultInjectionGuiTest, ReadingTheGrownDictionaryFailingLeavesTheWordsWritten) {
  Start();
  CompareAndUntickOne();
  {
    ScopedFaults faults(Dictionary(), ReadFailsAfter(12));
    Click(form->Button6);
  }
  ExpectOneErrorBox("I/O error 30.");
  EXPECT_EQ(ReadBytes(Dictionary()), "known words alpha  gamma delta");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_EQ(form->Label1->text(), "2 items found") << "the label keeps its previous count";
  EXPECT_EQ(Counter(), "3 of 4 items selected") << "the counter keeps its previous text";
  EXPECT_TRUE(form->Button6->isEnabled());
}

}  // namespace
}  // namespace velmora::testing
