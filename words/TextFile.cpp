// SPDX-License-Identifier: MIT
#include "TextFile.h"

#include <cstring>
#include <limits>

#include "FileError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace velmora {

namespace {
constexpr char kEndOfFileMark = 26;
}

#ifdef _WIN32

namespace {

[[noreturn]] void ThrowLastError() {
  DWORD err = GetLastError();
  if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL) throw FileError(kDiskFull);
  throw FileError(static_cast<int>(err));
}

HANDLE OpenExisting(const std::filesystem::path& fileName, DWORD access) {
  HANDLE handle = CreateFileW(fileName.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    throw FileError(kAccessDenied);
  }
  return handle;
}

}  // namespace

TReadFile::TReadFile(const std::filesystem::path& fileName)
    : handle_(OpenExisting(fileName, GENERIC_READ)) {}

TReadFile::~TReadFile() { Close(); }

void TReadFile::Close() noexcept {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

std::size_t TReadFile::Read(char* buffer, std::size_t size) {
  if (ended_ || size == 0) return 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(handle_, buffer, want, &got, nullptr)) ThrowLastError();
  if (got == 0) {
    ended_ = true;
    return 0;
  }
  if (const void* mark = std::memchr(buffer, kEndOfFileMark, got)) {
    got = static_cast<DWORD>(static_cast<const char*>(mark) - buffer);
    ended_ = true;
  }
  readSoFar_ += got;
  return got;
}

TFileIdentity TReadFile::Identity() const noexcept {
  TFileIdentity identity;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle_ || !GetFileInformationByHandle(handle_, &info)) return identity;
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
  };
  identity.known = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = join(info.nFileIndexHigh, info.nFileIndexLow);
  identity.size = join(info.nFileSizeHigh, info.nFileSizeLow);
  identity.modified = static_cast<std::int64_t>(
      join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  // The change time also moves when the write time is set back after a change.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle_, FileBasicInfo, &basic, sizeof basic))
    identity.changed = basic.ChangeTime.QuadPart;
  return identity;
}

std::size_t TReadFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const std::size_t left = size - done;
    const DWORD want = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      ThrowLastError();
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

TAppendFile::TAppendFile(const std::filesystem::path& fileName)
    : handle_(OpenExisting(fileName, GENERIC_READ | GENERIC_WRITE)) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_, &size)) {
    DWORD err = GetLastError();
    CloseHandle(handle_);
    handle_ = nullptr;
    throw FileError(static_cast<int>(err));
  }
  if (size.QuadPart > 0) {
    char byte = 0;
    DWORD got = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    if (ReadFile(handle_, &byte, 1, &got, &at) && got == 1 && byte == kEndOfFileMark)
      markAt_ = size.QuadPart - 1;
  }
  // The sharing mode keeps other writers out, so the end found here stays the end.
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle_, none, nullptr, FILE_END)) {
    DWORD err = GetLastError();
    CloseHandle(handle_);
    handle_ = nullptr;
    throw FileError(static_cast<int>(err));
  }
}

void TAppendFile::Reserve(std::uint64_t size) {
  if (size == 0) return;
  LARGE_INTEGER end{};
  if (!GetFileSizeEx(handle_, &end)) return;
  const std::uint64_t from = static_cast<std::uint64_t>(markAt_ >= 0 ? markAt_ : end.QuadPart);
  if (size > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()) - from)
    throw FileError(kDiskFull);
  // The allocation size only grows the room the file has on the disk, not its size. It must
  // never be set below the end, which would cut the file there.
  FILE_ALLOCATION_INFO info{};
  info.AllocationSize.QuadPart = static_cast<LONGLONG>(from + size);
  if (info.AllocationSize.QuadPart <= end.QuadPart) return;
  if (!SetFileInformationByHandle(handle_, FileAllocationInfo, &info, sizeof info)) {
    DWORD err = GetLastError();
    if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL) throw FileError(kDiskFull);
    // Any other answer (a file system that cannot reserve) leaves it to the writes.
  }
}

void TAppendFile::ReplaceEndMark(const char*& data, std::size_t& size) {
  const LONGLONG at = markAt_;
  markAt_ = -1;
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  char byte = 0;
  DWORD got = 0;
  bool still = ReadFile(handle_, &byte, 1, &got, &where) && got == 1 && byte == kEndOfFileMark;
  if (still) {
    DWORD put = 0;
    where = OVERLAPPED{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    if (!WriteFile(handle_, data, 1, &put, &where)) ThrowLastError();
    if (put == 0) throw FileError(kDiskFull);
    LARGE_INTEGER end{};
    if (GetFileSizeEx(handle_, &end) && end.QuadPart == at + 1) {
      ++data;
      --size;
    }
  }
  // Reading and writing at an offset moved the file pointer: back to the end.
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle_, none, nullptr, FILE_END)) ThrowLastError();
}

TAppendFile::~TAppendFile() {
  if (handle_) CloseHandle(handle_);
}

void TAppendFile::Write(const char* data, std::size_t size) {
  if (size > 0 && markAt_ >= 0) ReplaceEndMark(data, size);
  while (size > 0) {
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!WriteFile(handle_, data, want, &put, nullptr)) ThrowLastError();
    if (put == 0) throw FileError(kDiskFull);
    data += put;
    size -= put;
  }
}

void TAppendFile::Close() {
  HANDLE handle = handle_;
  handle_ = nullptr;
  if (!handle) return;
  // The appended bytes are handed to the device before success is reported.
  if (!FlushFileBuffers(handle)) {
    DWORD err = GetLastError();
    CloseHandle(handle);
    SetLastError(err);
    ThrowLastError();
  }
  if (!CloseHandle(handle)) ThrowLastError();
}

#else  // POSIX

namespace {

[[noreturn]] void ThrowErrno(int err, FileOp op) { throw FileError(CodeFromErrno(err, op)); }

// Opens an existing regular file. A path that names anything else (a folder, a FIFO, a socket,
// a device) is refused as a folder is on Windows: reading never hangs on a pipe, and appended
// words never vanish into a device.
int OpenExisting(const std::filesystem::path& fileName, int flags) {
  int fd;
  do {
    fd = ::open(fileName.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno(errno, FileOp::kOpen);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(kAccessDenied);
  }
  // Back to blocking I/O: O_NONBLOCK was only there so that opening a FIFO cannot hang.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

}  // namespace

TReadFile::TReadFile(const std::filesystem::path& fileName)
    : fd_(OpenExisting(fileName, O_RDONLY)) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) expectedSize_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

TReadFile::~TReadFile() { Close(); }

void TReadFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t TReadFile::Read(char* buffer, std::size_t size) {
  if (ended_ || size == 0) return 0;
  ssize_t got;
  do {
    got = ::read(fd_, buffer, size);
  } while (got < 0 && (errno == EINTR || errno == EAGAIN));
  if (got < 0) ThrowErrno(errno, FileOp::kRead);
  if (got == 0) {
    ended_ = true;
    // The file was cut short while it was being read: the words seen so far are no
    // faithful picture of it.
    if (readSoFar_ < expectedSize_) throw FileError(kReadBeyondEnd);
    return 0;
  }
  readSoFar_ += static_cast<std::uint64_t>(got);
  if (const void* mark = std::memchr(buffer, kEndOfFileMark, static_cast<std::size_t>(got))) {
    got = static_cast<const char*>(mark) - buffer;
    ended_ = true;
  }
  return static_cast<std::size_t>(got);
}

TFileIdentity TReadFile::Identity() const noexcept {
  TFileIdentity identity;
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return identity;
  auto nanoseconds = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  identity.known = true;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.file = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  // The change time also moves when the modification time is set back after a change.
  identity.modified = nanoseconds(st.st_mtim);
  identity.changed = nanoseconds(st.st_ctim);
  return identity;
}

std::size_t TReadFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      ThrowErrno(errno, FileOp::kRead);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

TAppendFile::TAppendFile(const std::filesystem::path& fileName)
    : fd_(OpenExisting(fileName, O_RDWR | O_APPEND)) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size <= 0) return;
  char last = 0;
  if (::pread(fd_, &last, 1, st.st_size - 1) == 1 && last == kEndOfFileMark)
    markAt_ = st.st_size - 1;
}

void TAppendFile::Reserve(std::uint64_t size) {
#ifdef __linux__
  if (size == 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return;
  const off_t from = markAt_ >= 0 ? static_cast<off_t>(markAt_) : st.st_size;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - from))
    throw FileError(kDiskFull);
  // FALLOC_FL_KEEP_SIZE allocates the blocks without changing the size: the file reads as
  // before, and the writes then fill the blocks. posix_fallocate is not used, as it writes
  // zeros where the file system cannot reserve.
  int result;
  do {
    result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, from, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  // Any other answer (EOPNOTSUPP: the file system cannot reserve) leaves it to the writes.
  if (result != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    throw FileError(kDiskFull);
#else
  (void)size;
#endif
}

void TAppendFile::ReplaceEndMark(const char*& data, std::size_t& size) {
  const off_t at = static_cast<off_t>(markAt_);
  markAt_ = -1;
  char byte = 0;
  ssize_t got;
  do {
    got = ::pread(fd_, &byte, 1, at);
  } while (got < 0 && errno == EINTR);
  if (got != 1 || byte != kEndOfFileMark) return;  // changed meanwhile: everything is appended
  // A write at an offset needs O_APPEND off for that one byte: with it, Linux puts pwrite at
  // the end too. Only this descriptor is affected. A file that keeps O_APPEND (one marked
  // append-only) keeps its mark.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) return;
  ssize_t put;
  do {
    put = ::pwrite(fd_, data, 1, at);
  } while (put < 0 && errno == EINTR);
  const int writeError = errno;
  if (::fcntl(fd_, F_SETFL, flags) != 0) ThrowErrno(errno, FileOp::kWrite);
  if (put < 0) ThrowErrno(writeError, FileOp::kWrite);
  if (put == 0) throw FileError(kDiskFull);
  // The rest follows the replaced byte when the file still ends there; when another program
  // has appended after the mark, the whole text goes after its bytes.
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size == at + 1) {
    ++data;
    --size;
  }
}

TAppendFile::~TAppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TAppendFile::Write(const char* data, std::size_t size) {
  if (size > 0 && markAt_ >= 0) ReplaceEndMark(data, size);
  while (size > 0) {
    ssize_t put = ::write(fd_, data, size);
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      ThrowErrno(errno, FileOp::kWrite);
    }
    if (put == 0) throw FileError(kDiskFull);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void TAppendFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd < 0) return;
  // The appended bytes are handed to the device before success is reported: a device or
  // network file system that fails to store them may say so only here. Files that cannot
  // be synchronised (EINVAL: a device such as a terminal) have nothing to store.
  int syncError = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) syncError = errno;
    break;
  }
  int closeError = ::close(fd) != 0 ? errno : 0;
  if (syncError != 0) ThrowErrno(syncError, FileOp::kClose);
  if (closeError != 0 && closeError != EINTR) ThrowErrno(closeError, FileOp::kClose);
}

#endif

}  // namespace velmora
