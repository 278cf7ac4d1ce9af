// SPDX-License-Identifier: MIT
// The Windows file layer: a file open for reading or appending refuses other writers, and
// failures carry the system's own error codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "FileError.h"
#include "TextFile.h"
#include "WordUnit.h"
#include "support/ExpectFileError.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// A handle opened the way another program would open the file.
class OtherHandle {
 public:
  // Sharing is tested both ways: the system refuses the open if an existing handle does not share
  // this `access`, or if `share` leaves out an access that handle already has. GetLastError is
  // read at once, before another call can replace the code.
  OtherHandle(const std::filesystem::path& file, DWORD access, DWORD share)
      : handle_(CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS) {}
  ~OtherHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;

  // ERROR_SUCCESS when the file opened, else the code the system gave.
  DWORD error() const { return error_; }

 private:
  // Must stay declared before error_: members are initialised in this order, and error_ is worked
  // out from handle_.
  HANDLE handle_;
  DWORD error_;
};

// With everything shared on the probing side, a sharing violation can only come from the share
// mode of a handle already open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsFileTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(WindowsFileTest, FileOpenForReadingRefusesWritersButNotReaders) {
  auto file = dir.Write("known.txt", "known words");
  {
    // The inner block ends the reader's life before the last check. Each OtherHandle is a
    // temporary closed at the end of its statement, so no probe disturbs the next.
    TReadFile reader(file);
    EXPECT_EQ(OtherHandle(file, GENERIC_WRITE, kShareAll).error(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(OtherHandle(file, GENERIC_READ, kShareAll).error(), ERROR_SUCCESS);
    TReadFile secondReader(file);
    char buffer[16];
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 11u);
  }
  EXPECT_EQ(OtherHandle(file, GENERIC_WRITE, kShareAll).error(), ERROR_SUCCESS)
      << "closing the reader lets writers in again";
}

TEST_F(WindowsFileTest, FileOpenForAppendingRefusesWritersButNotReaders) {
  auto file = dir.Write("known.txt", "known");
  {
    TAppendFile appender(file);
    EXPECT_EQ(OtherHandle(file, GENERIC_WRITE, kShareAll).error(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(OtherHandle(file, GENERIC_READ, kShareAll).error(), ERROR_SUCCESS);
    // A second append of this program meanwhile is refused before it writes anything, so
    // that the words of two appends never mix.
    TWordList second;
    second.Add("second");
    EXPECT_FILE_ERROR(second.AppendToFile(file), ERROR_SHARING_VIOLATION, "I/O error 32");
    appender.Write(" fresh", 6);
    appender.Close();
  }
  EXPECT_EQ(OtherHandle(file, GENERIC_WRITE, kShareAll).error(), ERROR_SUCCESS);
  EXPECT_EQ(ReadBytes(file), "known fresh");
}

TEST_F(WindowsFileTest, ReservedRoomLeavesTheFileAsItIsAndAFinalEndMarkGivesWay) {
  const struct {
    const char* name;
    const char* old;
    const char* after;
  } rows[] = {
      {"plain end", "known", "known fresh"},
      {"end mark", "known\x1a", "known  fresh"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = dir.Write("known.txt", row.old);
    {
      TAppendFile appender(file);
      // Reserving must change neither the size nor the bytes a reader sees; a final byte 26 is
      // still there. It becomes a blank when the text is written, so "known\x1a" plus " fresh"
      // ends with two blanks between the words.
      appender.Reserve(6);
      EXPECT_EQ(std::filesystem::file_size(file), std::string(row.old).size());
      EXPECT_EQ(ReadBytes(file), row.old);
      appender.Write(" fresh", 6);
      appender.Close();
    }
    EXPECT_EQ(ReadBytes(file), row.after);
  }
}

TEST_F(WindowsFileTest, FailuresCarryTheSystemsCodes) {
  auto locked = dir.Write("locked.txt", "known");
  // Stays open to the end of the test. It shares reading and writing itself, so error 32 in the
  // first two rows comes from the opening side, which does not accept a writer already there.
  OtherHandle writer(locked, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_EQ(writer.error(), ERROR_SUCCESS);
  auto plain = dir.Write("plain.txt", "known");

  enum class Op { kRead, kAppend };
  // Code 2 is for a missing last part of the path, 3 for a folder on the way that is missing or is
  // a file. Codes 32 and 123 have no text of their own and are shown as "I/O error" and the
  // number.
  const struct {
    const char* name;
    Op op;
    std::filesystem::path path;
    int code;
    const char* message;
  } rows[] = {
      {"read a file another program writes", Op::kRead, locked, 32, "I/O error 32"},
      {"append to a file another program writes", Op::kAppend, locked, 32, "I/O error 32"},
      {"read a missing file", Op::kRead, dir.path() / "missing.txt", 2, "File not found"},
      {"append to a missing file", Op::kAppend, dir.path() / "missing.txt", 2, "File not found"},
      {"read in a missing folder", Op::kRead, dir.path() / "none" / "a.txt", 3, "Invalid filename"},
      {"read a folder", Op::kRead, dir.path(), 5, "File access denied"},
      {"read a name with a wildcard", Op::kRead, dir.path() / "a*b.txt", 123, "I/O error 123"},
      {"read a file used as a folder", Op::kRead, plain / "inner.txt", 3, "Invalid filename"},
      // A device is no file: reading one could wait for input for ever.
      {"read the NUL device", Op::kRead, "NUL", 5, "File access denied"},
      {"append to the NUL device", Op::kAppend, "NUL", 5, "File access denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Wrapped so that the macro gets one expression for both operations; each append uses a fresh
    // list with one word.
    auto attempt = [&] {
      if (row.op == Op::kRead) {
        TWordList::CreateFromFile(row.path);
      } else {
        TWordList list;
        list.Add("alpha");
        list.AppendToFile(row.path);
      }
    };
    EXPECT_FILE_ERROR(attempt(), row.code, row.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.txt")) << "an append never creates";
  EXPECT_EQ(ReadBytes(plain), "known");
}

TEST_F(WindowsFileTest, ReadOnlyFileRefusesTheAppend) {
  auto file = dir.Write("read-only.txt", "known");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  // Probes whether the system enforces the attribute, since otherwise the append below would not
  // be refused. The attribute is cleared before the skip, which leaves the test at once.
  if (OtherHandle(file, GENERIC_WRITE, kShareAll).error() == ERROR_SUCCESS) {
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system lets writers into read-only files (Wine run by root)";
  }
  TWordList list;
  list.Add("alpha");
  EXPECT_FILE_ERROR(list.AppendToFile(file), 5, "File access denied");
  // DeleteFileW refuses a read-only file, so the attribute goes before the TempDir does.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(file), "known");
}

}  // namespace
}  // namespace velmora
