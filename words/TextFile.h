// SPDX-License-Identifier: MIT
// The file layer of the word lists: open an existing file, stream its bytes in large
// chunks, or append bytes at its end. Every failure is a FileError. One interface, one
// implementation per platform: TextFile_unix.cpp (POSIX) and TextFile_win.cpp (Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FileIdentity.h"

namespace velmora {

// The native handle of an open file: a HANDLE on Windows, a descriptor elsewhere.
#ifdef _WIN32
using TFileHandle = void*;
inline constexpr TFileHandle kNoFile = nullptr;
#else
using TFileHandle = int;
inline constexpr TFileHandle kNoFile = -1;
#endif

// An existing regular file opened for reading. Others may read it meanwhile but not write
// it (on Windows; elsewhere no locking). The stream ends at the size the file had when it was
// opened, at its physical end if it has become shorter, or just before its first byte 26,
// whichever comes first: what another program appends while the file is read is read next
// time, so a file that keeps growing cannot keep the reading going.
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
  // One read of up to `size` bytes (> 0) from the system, as it stands; 0 at the file's end.
  // Throws FileError.
  std::size_t ReadSome(char* buffer, std::size_t size);

  TFileHandle handle_ = kNoFile;
  std::uint64_t sizeAtOpening_ = 0;  // the stream ends there at the latest
  std::uint64_t readSoFar_ = 0;
  bool ended_ = false;
};

// An existing regular file opened for appending: every write goes to the end of the file as it
// is at that moment, so bytes another program appends meanwhile are never overwritten. While it
// is open, no other append of this program to the same file runs: on Windows the sharing mode
// keeps every other writer out; elsewhere an advisory lock (flock) held from opening to closing
// makes the appends of this program wait for each other, while other programs may still write.
// A file whose last byte is 26 (an old end-of-file mark that would hide whatever follows it
// from the next reading) has that byte turned into a space just before the first write, when it
// is still 26; the text written then follows at the end, after whatever another program may
// have appended meanwhile.
class TAppendFile {
 public:
  explicit TAppendFile(const std::filesystem::path& fileName);
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // Makes sure there is room for `size` more bytes at the end of the file before anything is
  // written: throws Disk full when the file would outgrow the process's file size limit, or
  // when the file system can reserve the room and it is not there. The reservation changes
  // neither the file's size nor its content; where nothing can be reserved, the writes report a
  // full disk. What is reserved and not written is given back when the file is closed, where
  // that is safe (no other program has the file open).
  void Reserve(std::uint64_t size);
  // Writes all of `data` or throws; what was written before a failure stays in the file.
  void Write(const char* data, std::size_t size);
  // Closes the file and reports a failed close. The destructor closes without reporting.
  void Close();

 private:
  // Turns a final byte 26 into a space, when it is still 26 at its offset.
  void ReplaceEndMark();
  // Gives back the room reserved beyond the end of the file, where that is safe.
  void ReleaseReserved() noexcept;

  TFileHandle handle_ = kNoFile;
  std::int64_t markAt_ = -1;  // the offset of a last byte 26 not yet replaced; -1: none
  bool reserved_ = false;     // room beyond the end was reserved
};

}  // namespace velmora
