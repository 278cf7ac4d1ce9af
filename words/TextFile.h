// SPDX-License-Identifier: MIT
// The file layer of the word lists: open an existing file, stream its bytes in large
// chunks, or append bytes at its end. Every failure is a FileError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FileIdentity.h"

namespace velmora {

// An existing regular file opened for reading. Others may read it meanwhile but not write
// it (on Windows; elsewhere no locking). The stream ends at the physical end of the file or
// just before its first byte 26, whichever comes first.
class TReadFile {
 public:
  explicit TReadFile(const std::filesystem::path& fileName);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // Fills `buffer` with up to `size` bytes of the stream; 0 once the stream has ended.
  std::size_t Read(char* buffer, std::size_t size);
  // Fills `buffer` with up to `size` bytes of the file from `offset` on, fewer at its end, as
  // they stand (a byte 26 among them included); the stream is not moved on by it.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
  // The file's identity now (not known once it is closed, or when the system cannot tell).
  TFileIdentity Identity() const noexcept;
  // Closes the file; the destructor closes it too.
  void Close() noexcept;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
  std::uint64_t expectedSize_ = 0;  // the size at opening, to notice a file that shrinks
#endif
  std::uint64_t readSoFar_ = 0;
  bool ended_ = false;
};

// An existing regular file opened for appending: every write goes to the end of the file as it
// is at that moment, so bytes another program appends meanwhile are never overwritten. A file
// whose last byte is 26 (an old end-of-file mark that would hide whatever follows it from the
// next reading) has that byte replaced by the first byte written, when it is still there; the
// appended text starts with a blank, which then separates it from the old text. Should another
// program have appended after the mark before the first write, its bytes follow the replaced
// byte and the whole text, its first byte again, goes after them.
class TAppendFile {
 public:
  explicit TAppendFile(const std::filesystem::path& fileName);
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // Reserves room for `size` more bytes at the end of the file, where the file system can,
  // without changing the file's size or content: when the room is not there, throws Disk full
  // before anything is written. Where nothing can be reserved, the writes report a full disk.
  void Reserve(std::uint64_t size);
  // Writes all of `data` or throws; what was written before a failure stays in the file.
  void Write(const char* data, std::size_t size);
  // Closes the file and reports a failed close. The destructor closes without reporting.
  void Close();

 private:
  // Writes the first byte of `data` over the end-of-file mark, when it is still there, and
  // leaves in `data` and `size` what is still to be appended.
  void ReplaceEndMark(const char*& data, std::size_t& size);

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::int64_t markAt_ = -1;  // the offset of a last byte 26 not yet replaced; -1: none
};

}  // namespace velmora
