// SPDX-License-Identifier: MIT
// The file layer on POSIX systems (Linux first: fallocate and leases where they exist).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <limits>
#include <thread>

#include "FileError.h"
#include "TextFile.h"
#include "WordRule.h"

namespace velmora {

namespace {

[[noreturn]] void ThrowErrno(int err, FileOp op) { throw FileError(CodeFromErrno(err, op)); }

// Calls `call` again for as long as it fails with EINTR (a signal arrived) or EAGAIN (a
// descriptor that is not blocking after all); returns its first other result.
template <typename Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || (errno != EINTR && errno != EAGAIN)) return result;
  }
}

// How long an append waits for another append of this program to the same file to end.
constexpr std::chrono::seconds kLockWait{30};

// Opens an existing regular file. A path that names anything else (a folder, a FIFO, a socket,
// a device) is refused as a folder is on Windows: reading never hangs on a pipe, and appended
// words never vanish into a device.
int OpenExisting(const std::filesystem::path& fileName, int flags) {
  const int fd =
      Retried([&] { return ::open(fileName.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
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

// Takes the advisory lock that the appends of this program hold on the file, waiting up to
// kLockWait for another append to end. A file system without such locks appends unlocked.
void LockForAppending(int fd) {
  const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
  auto pause = std::chrono::microseconds(50);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // ENOLCK, EINVAL: no locks here
    if (std::chrono::steady_clock::now() >= giveUp) ThrowErrno(EWOULDBLOCK, FileOp::kOpen);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

// The bytes the file system holds for the file beyond its end: room reserved and not written.
std::uint64_t RoomBeyondTheEnd(const struct stat& st) {
  const std::uint64_t block = st.st_blksize > 0 ? static_cast<std::uint64_t>(st.st_blksize) : 512;
  const std::uint64_t used = (static_cast<std::uint64_t>(st.st_size) + block - 1) / block * block;
  const std::uint64_t held = static_cast<std::uint64_t>(st.st_blocks) * 512;
  return held > used ? held - used : 0;
}

}  // namespace

TReadFile::TReadFile(const std::filesystem::path& fileName)
    : handle_(OpenExisting(fileName, O_RDONLY)) {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) {
    const int err = errno;
    Close();
    ThrowErrno(err, FileOp::kRead);
  }
  sizeAtOpening_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

TReadFile::~TReadFile() { Close(); }

void TReadFile::Close() noexcept {
  if (handle_ >= 0) ::close(handle_);
  handle_ = kNoFile;
}

TFileIdentity TReadFile::Identity() const noexcept {
  TFileIdentity identity;
  struct stat st {};
  if (handle_ < 0 || ::fstat(handle_, &st) != 0) return identity;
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

std::size_t TReadFile::ReadSome(char* buffer, std::size_t size) {
  const ssize_t got = Retried([&] { return ::read(handle_, buffer, size); });
  if (got < 0) ThrowErrno(errno, FileOp::kRead);
  return static_cast<std::size_t>(got);
}

std::size_t TReadFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = Retried([&] {
      return ::pread(handle_, buffer + done, size - done, static_cast<off_t>(offset + done));
    });
    if (got < 0) ThrowErrno(errno, FileOp::kRead);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

TAppendFile::TAppendFile(const std::filesystem::path& fileName)
    : handle_(OpenExisting(fileName, O_RDWR | O_APPEND)) {
  try {
    LockForAppending(handle_);
  } catch (...) {
    ::close(handle_);
    throw;
  }
  struct stat st {};
  if (::fstat(handle_, &st) != 0 || st.st_size <= 0) return;
  char last = 0;
  if (Retried([&] { return ::pread(handle_, &last, 1, st.st_size - 1); }) == 1 && last == kEndMark)
    markAt_ = st.st_size - 1;
}

void TAppendFile::Reserve(std::uint64_t size) {
  if (size == 0) return;
  struct stat st {};
  if (::fstat(handle_, &st) != 0) return;
  const off_t from = st.st_size;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - from))
    throw FileError(kDiskFull);
  // A file size limit (ulimit -f) is no reservation the file system knows of: it would stop
  // the writes part-way, so it is checked here, before the first byte.
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(from) + size > static_cast<std::uint64_t>(limit.rlim_cur))
    throw FileError(kDiskFull);
#ifdef __linux__
  // FALLOC_FL_KEEP_SIZE allocates the blocks without changing the size: the file reads as
  // before, and the writes then fill the blocks. posix_fallocate is not used, as it writes
  // zeros where the file system cannot reserve.
  const int result = Retried(
      [&] { return ::fallocate(handle_, FALLOC_FL_KEEP_SIZE, from, static_cast<off_t>(size)); });
  if (result == 0) {
    reserved_ = true;
    return;
  }
  // Any other answer (EOPNOTSUPP: the file system cannot reserve) leaves it to the writes.
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
    // A file system may keep the part it could reserve: give it back.
    reserved_ = true;
    ReleaseReserved();
    throw FileError(kDiskFull);
  }
#endif
}

void TAppendFile::ReplaceEndMark() {
  const off_t at = static_cast<off_t>(markAt_);
  markAt_ = -1;
  char byte = 0;
  const ssize_t got = Retried([&] { return ::pread(handle_, &byte, 1, at); });
  if (got != 1 || byte != kEndMark) return;  // changed meanwhile: it stays as it is now
  // A write at an offset needs O_APPEND off for that one byte: with it, Linux puts pwrite at
  // the end too. Only this descriptor is affected. A file that keeps O_APPEND (one marked
  // append-only) keeps its mark.
  const int flags = ::fcntl(handle_, F_GETFL);
  if (flags < 0 || ::fcntl(handle_, F_SETFL, flags & ~O_APPEND) != 0) return;
  const char space = ' ';
  const ssize_t put = Retried([&] { return ::pwrite(handle_, &space, 1, at); });
  const int writeError = errno;
  if (::fcntl(handle_, F_SETFL, flags) != 0) ThrowErrno(errno, FileOp::kWrite);
  if (put < 0) ThrowErrno(writeError, FileOp::kWrite);
  if (put == 0) throw FileError(kDiskFull);
}

void TAppendFile::Write(const char* data, std::size_t size) {
  if (size > 0 && markAt_ >= 0) ReplaceEndMark();
  while (size > 0) {
    const ssize_t put = Retried([&] { return ::write(handle_, data, size); });
    if (put < 0) ThrowErrno(errno, FileOp::kWrite);
    if (put == 0) throw FileError(kDiskFull);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void TAppendFile::ReleaseReserved() noexcept {
#ifdef F_SETLEASE
  if (!reserved_) return;
  reserved_ = false;
  struct stat st {};
  if (::fstat(handle_, &st) != 0 || RoomBeyondTheEnd(st) == 0) return;
  // Cutting the file at its own size gives the room beyond it back, but it would cut off what
  // another program appended between looking at the size and cutting. A write lease closes
  // that gap: the system grants it only while no other process has the file open, and holds
  // anyone who opens it meanwhile until the lease is gone. The notice of such an open goes
  // to a signal that is ignored unless a program asks for it (SIGURG), not to SIGIO, which
  // would end the program. When the file is open elsewhere, the room stays: it is filled by
  // the next append and freed by any later cut or copy of the file.
  if (::fcntl(handle_, F_SETSIG, SIGURG) != 0) return;
  if (::fcntl(handle_, F_SETLEASE, F_WRLCK) != 0) return;
  if (::fstat(handle_, &st) == 0 && RoomBeyondTheEnd(st) > 0)
    (void)Retried([&] { return ::ftruncate(handle_, st.st_size); });
  ::fcntl(handle_, F_SETLEASE, F_UNLCK);
#endif
}

TAppendFile::~TAppendFile() {
  if (handle_ < 0) return;
  ReleaseReserved();
  ::close(handle_);
}

void TAppendFile::Close() {
  const int fd = handle_;
  if (fd < 0) return;
  // The appended bytes are handed to the device before success is reported: a device or
  // network file system that fails to store them may say so only here. Files that cannot
  // be synchronised (EINVAL: a device such as a terminal) have nothing to store.
  int syncError = 0;
  if (Retried([&] { return ::fsync(fd); }) != 0 && errno != EINVAL) syncError = errno;
  ReleaseReserved();
  handle_ = kNoFile;
  const int closeError = ::close(fd) != 0 ? errno : 0;
  if (syncError != 0) ThrowErrno(syncError, FileOp::kClose);
  if (closeError != 0 && closeError != EINTR) ThrowErrno(closeError, FileOp::kClose);
}

}  // namespace velmora
