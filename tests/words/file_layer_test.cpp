// SPDX-License-Identifier: MIT
// Failures of reading and appending: the code and message a user sees, and what is left.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "FileError.h"
#include "TextFile.h"
#include "WordUnit.h"
#include "support/ExpectFileError.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::ThrowsFileError;

TEST(FileErrorText, MessagesAndTheFullStopRule) {
  const struct {
    int code;
    const char* message;
    const char* shown;
  } rows[] = {
      {2, "File not found", "File not found."},
      {3, "Invalid filename", "Invalid filename."},
      {4, "Too many open files", "Too many open files."},
      {5, "File access denied", "File access denied."},
      {100, "Read beyond end of file", "Read beyond end of file."},
      {101, "Disk full", "Disk full."},
      {106, "Invalid numeric input", "Invalid numeric input."},
      {30, "I/O error 30", "I/O error 30."},
      {1003, "I/O error 1003", "I/O error 1003."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    FileError e(row.code);
    EXPECT_EQ(e.code(), row.code);
    EXPECT_STREQ(e.what(), row.message);
    EXPECT_EQ(WithFullStop(e.what()), row.shown);
  }
  EXPECT_EQ(WithFullStop("Done (see above)"), "Done (see above)");
  EXPECT_EQ(WithFullStop("Ends with a stop."), "Ends with a stop.");
  EXPECT_EQ(WithFullStop("Ends with a dash -"), "Ends with a dash -");
  EXPECT_EQ(WithFullStop("Ends with a slash/"), "Ends with a slash/.");
  EXPECT_EQ(WithFullStop("caf\xe9"), "caf\xe9.");
  EXPECT_EQ(WithFullStop(""), "");
}

#ifndef _WIN32
// From here on the cases rely on POSIX (errno, FIFOs, modes, fork and resource limits). The
// Windows file layer reports the system's own codes; windows_file_test.cpp covers it.
using testing::RunInChild;

TEST(FileErrorText, ErrnoTranslation) {
  const struct {
    int err;
    FileOp op;
    int code;
  } rows[] = {
      {ENOENT, FileOp::kOpen, 2},
      {ENOTDIR, FileOp::kOpen, 3},
      {ENAMETOOLONG, FileOp::kOpen, 3},
      {ELOOP, FileOp::kOpen, 3},
      {EMFILE, FileOp::kOpen, 4},
      {ENFILE, FileOp::kOpen, 4},
      {EACCES, FileOp::kOpen, 5},
      {EPERM, FileOp::kOpen, 5},
      {EISDIR, FileOp::kOpen, 5},
      {EROFS, FileOp::kOpen, 5},
      {ETXTBSY, FileOp::kOpen, 5},
      {EBUSY, FileOp::kOpen, 5},
      {ENOSPC, FileOp::kWrite, 101},
      {EDQUOT, FileOp::kWrite, 101},
      {EFBIG, FileOp::kWrite, 101},
      {EIO, FileOp::kWrite, 101},
      {EIO, FileOp::kClose, 101},
      {EIO, FileOp::kRead, 30},
      // Raw numbers that would read as another message move out of the way.
      {ESRCH, FileOp::kRead, 1003},
      {ENETDOWN, FileOp::kRead, 1100},
      {ENETUNREACH, FileOp::kRead, 1101},
      {EISCONN, FileOp::kWrite, 1106},
      {ENXIO, FileOp::kOpen, ENXIO},
      {ESTALE, FileOp::kRead, ESTALE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.err);
    EXPECT_EQ(CodeFromErrno(row.err, row.op), row.code);
  }
}

class FileLayerTest : public ::testing::Test {
 protected:
  TempDir dir;
};

// For a forked child: whether reading `source` and appending a word to `target` both throw
// FileError(code, message).
bool ReadAndAppendFail(const std::filesystem::path& source, const std::filesystem::path& target,
                       int code, const std::string& message) {
  const bool read = ThrowsFileError(
      "reading", [&] { TWordList::CreateFromFile(source); }, code, message);
  TWordList list;
  list.Add("alpha");
  const bool append = ThrowsFileError(
      "appending", [&] { list.AppendToFile(target); }, code, message);
  return read && append;
}

// A file that cannot be opened, and the error that says why.
struct OpenFailure {
  const char* name;
  std::filesystem::path path;
  int code;
  const char* message;
};

TEST_F(FileLayerTest, OpeningForReadingFails) {
  auto file = dir.Write("plain.txt", "words");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("loop", (dir.path() / "loop").c_str()), 0);
  const OpenFailure rows[] = {
      {"missing file", dir.path() / "missing.txt", kFileNotFound, "File not found"},
      {"missing folder", dir.path() / "no-folder" / "file.txt", kFileNotFound, "File not found"},
      {"file used as a folder", file / "inner.txt", kInvalidFilename, "Invalid filename"},
      {"name too long", dir.path() / std::string(300, 'n'), kInvalidFilename, "Invalid filename"},
      {"symbolic link loop", dir.path() / "loop", kInvalidFilename, "Invalid filename"},
      {"folder", dir.path(), kAccessDenied, "File access denied"},
      {"fifo without writer", dir.path() / "fifo", kAccessDenied, "File access denied"},
      {"endless device", "/dev/zero", kAccessDenied, "File access denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FILE_ERROR(TWordList::CreateFromFile(row.path), row.code, row.message);
  }
}

TEST_F(FileLayerTest, OpeningForAppendingFailsAndWritesNothing) {
  auto file = dir.Write("plain.txt", "words");
  auto list = std::make_unique<TWordList>();
  list->Add("alpha");
  const OpenFailure rows[] = {
      {"missing file", dir.path() / "missing.txt", kFileNotFound, "File not found"},
      {"file used as a folder", file / "inner.txt", kInvalidFilename, "Invalid filename"},
      {"folder", dir.path(), kAccessDenied, "File access denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FILE_ERROR(list->AppendToFile(row.path), row.code, row.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.txt"));
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_FILE_ERROR(list->AppendToFile(dir.path() / "fifo"), kAccessDenied, "File access denied");
  EXPECT_EQ(ReadBytes(file), "words");
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(FileLayerTest, UnreadableAndReadOnlyFilesAreDenied) {
  auto file = dir.Write("private.txt", "secret words");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  auto readOnly = dir.Write("read-only.txt", "known");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0644), 0);
  int result = RunInChild([&] {
    if (!testing::DropPrivileges()) return 200;
    return ReadAndAppendFail(file, readOnly, kAccessDenied, "File access denied") ? 0 : 1;
  });
  if (result == 200) GTEST_SKIP() << "cannot drop privileges to user 65534 here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(readOnly), "known");
}

TEST_F(FileLayerTest, TooManyOpenFiles) {
  auto file = dir.Write("known.txt", "known");
  int result = RunInChild([&] {
    // Use up every descriptor below a low limit, then ask for one more.
    rlimit limit{16, 16};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 200;
    // Throw once while descriptors are free: the undefined-behaviour checker reads
    // /proc/self/maps the first time it checks a FileError, which it cannot do later.
    (void)ThrowsFileError(
        "throwing", [] { throw FileError(kTooManyOpenFiles); }, kTooManyOpenFiles,
        "Too many open files");
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    return ReadAndAppendFail(file, file, kTooManyOpenFiles, "Too many open files") ? 0 : 1;
  });
  if (result == 200) GTEST_SKIP() << "cannot lower RLIMIT_NOFILE here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(file), "known");
}

TEST_F(FileLayerTest, DiskFullOnTheFirstWrite) {
  TWordList list;
  list.Add("alpha");
  EXPECT_FILE_ERROR(list.AppendToFile("/dev/full"), kDiskFull, "Disk full");
}

TEST_F(FileLayerTest, DiskFullPartWayKeepsWhatWasWritten) {
  // A file size limit makes the write fail part-way, as a full disk does.
  auto file = dir.Write("known.txt", "known");
  const std::size_t limit = 100000;
  int result = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit fsize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) return 200;
    TWordList list;
    for (int i = 0; i < 50000; ++i) list.Add("word" + std::to_string(i));
    return ThrowsFileError(
               "appending", [&] { list.AppendToFile(file); }, kDiskFull, "Disk full")
               ? 0
               : 1;
  });
  if (result == 200) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE here";
  EXPECT_EQ(result, 0);
  std::string after = ReadBytes(file);
  EXPECT_EQ(after.size(), limit) << "every byte up to the limit was written";
  EXPECT_EQ(after.substr(0, 17), "known word0 word1");
}

TEST_F(FileLayerTest, FileThatShrinksWhileBeingRead) {
  std::string text(3 << 20, 'a');
  auto file = dir.Write("shrinking.txt", text);
  TReadFile reader(file);
  std::vector<char> buffer(1 << 20);
  ASSERT_EQ(reader.Read(buffer.data(), buffer.size()), buffer.size());
  std::filesystem::resize_file(file, 1 << 19);
  auto readToTheEnd = [&] {
    while (reader.Read(buffer.data(), buffer.size()) > 0) {
    }
  };
  EXPECT_FILE_ERROR(readToTheEnd(), kReadBeyondEnd, "Read beyond end of file");
}

TEST_F(FileLayerTest, AFailedReadReleasesTheFileAndKeepsNothingOpen) {
  // A list that fails to load leaves no descriptor behind: a thousand failures in a row
  // under a limit of 64 descriptors still fail with the same error.
  auto folder = dir.path();
  int result = RunInChild([&] {
    rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 200;
    for (int i = 0; i < 1000; ++i)
      if (!ThrowsFileError(
              "reading a folder", [&] { TWordList::CreateFromFile(folder); }, kAccessDenied,
              "File access denied"))
        return 1;
    return 0;
  });
  if (result == 200) GTEST_SKIP() << "cannot lower RLIMIT_NOFILE here";
  EXPECT_EQ(result, 0);
}

#endif  // !_WIN32

}  // namespace
}  // namespace velmora
