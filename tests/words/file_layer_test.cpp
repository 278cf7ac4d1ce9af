// SPDX-License-Identifier: MIT
// Failures of reading and appending: the code and message a user sees, and what is left.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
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
using testing::RoomBeyondTheEnd;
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
      // A socket, a FIFO without a reader, a device that is not there: no file to open.
      {ENXIO, FileOp::kOpen, 5},
      {ENXIO, FileOp::kWrite, ENXIO},
      {ESTALE, FileOp::kRead, ESTALE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.err);
    EXPECT_EQ(CodeFromErrno(row.err, row.op), row.code);
  }
}

class FileLayerTest : public ::testing::Test {
 protected:
  // A Unix domain socket bound at `name` in the folder: a name in the file system that
  // opens as no file.
  std::filesystem::path Socket(const char* name) {
    const std::filesystem::path path = dir.path() / name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(socket_, 0);
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return path;
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }
  TempDir dir;
  int socket_ = -1;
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
      {"socket", Socket("socket"), kAccessDenied, "File access denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FILE_ERROR(TWordList::CreateFromFile(row.path), row.code, row.message);
  }
}

TEST_F(FileLayerTest, OpeningForAppendingFailsAndWritesNothing) {
  auto file = dir.Write("plain.txt", "words");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir.path() / "link to a device").c_str()), 0);
  auto list = std::make_unique<TWordList>();
  list->Add("alpha");
  const OpenFailure rows[] = {
      {"missing file", dir.path() / "missing.txt", kFileNotFound, "File not found"},
      {"file used as a folder", file / "inner.txt", kInvalidFilename, "Invalid filename"},
      {"folder", dir.path(), kAccessDenied, "File access denied"},
      {"fifo", dir.path() / "fifo", kAccessDenied, "File access denied"},
      {"socket", Socket("socket"), kAccessDenied, "File access denied"},
      // Only files: words appended to a device would be gone.
      {"device that takes any bytes", "/dev/null", kAccessDenied, "File access denied"},
      {"device that is always full", "/dev/full", kAccessDenied, "File access denied"},
      {"link to a device", dir.path() / "link to a device", kAccessDenied, "File access denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FILE_ERROR(list->AppendToFile(row.path), row.code, row.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.txt"));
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

// A disk with little or no room: a small tmpfs in a mount namespace of a child of its own,
// filled up to `free` bytes. The dictionary file was written before, so the page that holds
// its last bytes is there already: a disk that only has room for a few more bytes.
TEST_F(FileLayerTest, DiskTooFullForTheWholeAppendWritesNothing) {
  const struct {
    const char* name;
    std::size_t free;
  } rows[] = {
      {"full disk", 0},
      {"room for a few words", 8192},
      {"room for all but the last words", 81920},
  };
  auto disk = dir.path() / "disk";
  std::filesystem::create_directory(disk);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int result = RunInChild([&] {
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("velmora-test", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        return 200;
      auto file = disk / "known.txt";
      testing::WriteBytes(file, "known");
      // Fill the disk up, then give back what should stay free.
      {
        int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        struct stat st {};
        ::fstat(fd, &st);
        if (::ftruncate(fd, st.st_size - static_cast<off_t>(row.free)) != 0) return 201;
        ::close(fd);
      }
      TWordList list;
      for (int i = 0; i < 10000; ++i) list.Add("word" + std::to_string(i));  // 88890 bytes
      if (!ThrowsFileError(
              "appending", [&] { list.AppendToFile(file); }, kDiskFull, "Disk full"))
        return 1;
      if (ReadBytes(file) != "known") return 2;
      if (list.Count() != 10000) return 3;
      // With room made, the same list goes in whole.
      std::filesystem::remove(disk / "filler");
      list.AppendToFile(file);
      return ReadBytes(file).size() == 5 + 88890 ? 0 : 4;
    });
    if (result == 200)
      GTEST_SKIP() << "no private mount namespace or tmpfs here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(result, 0)
        << "1: no Disk full, 2: bytes written, 3: list changed, 4: no append later";
  }
}

// A list of `count` words; `bytes`: the number of bytes appending it writes.
std::unique_ptr<TWordList> NumberedWords(int count, std::size_t& bytes) {
  auto list = std::make_unique<TWordList>();
  bytes = 0;
  for (int i = 0; i < count; ++i) {
    list->Add("word" + std::to_string(i));
    bytes += 1 + list->Word(i).size();
  }
  return list;
}

// A file size limit (ulimit -f) that the append would pass: Disk full before the first byte,
// as for a full disk, and no room kept for it; a limit the append just reaches lets it in
// whole.
TEST_F(FileLayerTest, FileSizeLimitTooSmallForTheWholeAppendWritesNothing) {
  const std::string old = "known";
  for (const std::size_t short_by : {std::size_t{1}, std::size_t{0}}) {
    SCOPED_TRACE(short_by == 0 ? "limit just reached" : "limit one byte short");
    auto file = dir.Write("known.txt", old);
    int result = RunInChild([&] {
      // As the programs do: the limit then fails the write instead of ending the process.
      ::signal(SIGXFSZ, SIG_IGN);
      std::size_t bytes = 0;
      auto list = NumberedWords(50000, bytes);
      const rlim_t limit = old.size() + bytes - short_by;
      rlimit fsize{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) return 200;
      if (short_by == 0) {
        list->AppendToFile(file);
        return ReadBytes(file).size() == old.size() + bytes ? 0 : 4;
      }
      if (!ThrowsFileError(
              "appending", [&] { list->AppendToFile(file); }, kDiskFull, "Disk full"))
        return 1;
      if (ReadBytes(file) != old) return 2;
      return RoomBeyondTheEnd(file) == 0 ? 0 : 3;
    });
    if (result == 200) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE here";
    EXPECT_EQ(result, 0) << "1: no Disk full, 2: bytes written, 3: room kept beyond the end, "
                            "4: the append was not whole";
  }
}

// Room reserved beyond the end and not written, as an append killed part-way leaves it: the
// next append gives it back, unless another program has the file open, which could be
// appending to it at that moment.
TEST_F(FileLayerTest, RoomLeftBeyondTheEndIsGivenBackWhileNoOneElseHasTheFileOpen) {
  for (const bool openElsewhere : {false, true}) {
    SCOPED_TRACE(openElsewhere ? "open elsewhere" : "open nowhere else");
    auto file = dir.Write("known.txt", "known");
    {
      const int fd = ::open(file.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      const bool reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 5, 8 << 20) == 0;
      const bool leased = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      ::close(fd);
      if (!reserved || !leased)
        GTEST_SKIP() << "this file system cannot reserve room or grant write leases";
    }
    ASSERT_GT(RoomBeyondTheEnd(file), std::uint64_t{4 << 20});
    const int other = openElsewhere ? ::open(file.c_str(), O_WRONLY | O_APPEND) : -1;
    std::size_t bytes = 0;
    NumberedWords(1000, bytes)->AppendToFile(file);
    EXPECT_EQ(ReadBytes(file).substr(0, 17), "known word0 word1");
    EXPECT_EQ(ReadBytes(file).size(), 5 + bytes);
    if (openElsewhere) {
      EXPECT_GT(RoomBeyondTheEnd(file), std::uint64_t{4 << 20}) << "nothing is cut while open";
      ::close(other);
    } else {
      EXPECT_EQ(RoomBeyondTheEnd(file), 0u);
    }
  }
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
