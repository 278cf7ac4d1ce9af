// SPDX-License-Identifier: MIT
// The file layer on Windows. The sharing mode of every handle lets other programs read the
// file but not write it, so while the file is open nobody else changes it.
#include <windows.h>

#include <cstring>
#include <limits>

#include "FileError.h"
#include "TextFile.h"
#include "WordRule.h"

namespace velmora {

namespace {

[[noreturn]] void ThrowError(DWORD err) {
  if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL) throw FileError(kDiskFull);
  throw FileError(static_cast<int>(err));
}

[[noreturn]] void ThrowLastError() { ThrowError(GetLastError()); }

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

// The size of an open file; closes it and throws when that cannot be told.
std::uint64_t SizeOrClose(HANDLE& handle) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    const DWORD err = GetLastError();
    CloseHandle(handle);
    handle = nullptr;
    throw FileError(static_cast<int>(err));
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

DWORD Chunk(std::size_t size) { return size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size); }

}  // namespace

TReadFile::TReadFile(const std::filesystem::path& fileName)
    : handle_(OpenExisting(fileName, GENERIC_READ)) {
  sizeAtOpening_ = SizeOrClose(handle_);
}

TReadFile::~TReadFile() { Close(); }

void TReadFile::Close() noexcept {
  if (handle_) CloseHandle(handle_);
  handle_ = kNoFile;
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

std::size_t TReadFile::ReadSome(char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle_, buffer, Chunk(size), &got, nullptr)) ThrowLastError();
  return got;
}

std::size_t TReadFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + done);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer + done, Chunk(size - done), &got, &at)) {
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
  const std::uint64_t size = SizeOrClose(handle_);
  if (size > 0) {
    char byte = 0;
    DWORD got = 0;
    OVERLAPPED at = At(size - 1);
    if (ReadFile(handle_, &byte, 1, &got, &at) && got == 1 && byte == kEndMark)
      markAt_ = static_cast<std::int64_t>(size - 1);
  }
  // The sharing mode keeps other writers out, so the end found here stays the end; it also
  // keeps a second append of this program out until this one is closed.
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle_, none, nullptr, FILE_END)) {
    const DWORD err = GetLastError();
    CloseHandle(handle_);
    handle_ = nullptr;
    throw FileError(static_cast<int>(err));
  }
}

void TAppendFile::Reserve(std::uint64_t size) {
  if (size == 0) return;
  LARGE_INTEGER end{};
  if (!GetFileSizeEx(handle_, &end)) return;
  const auto from = static_cast<std::uint64_t>(end.QuadPart);
  if (size > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()) - from)
    throw FileError(kDiskFull);
  // The allocation size only grows the room the file has on the disk, not its size. It must
  // never be set below the end, which would cut the file there.
  FILE_ALLOCATION_INFO info{};
  info.AllocationSize.QuadPart = static_cast<LONGLONG>(from + size);
  if (!SetFileInformationByHandle(handle_, FileAllocationInfo, &info, sizeof info)) {
    const DWORD err = GetLastError();
    if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL) throw FileError(kDiskFull);
    // Any other answer (a file system that cannot reserve) leaves it to the writes.
    return;
  }
  reserved_ = true;
}

void TAppendFile::ReplaceEndMark() {
  const std::uint64_t at = static_cast<std::uint64_t>(markAt_);
  markAt_ = -1;
  OVERLAPPED where = At(at);
  char byte = 0;
  DWORD got = 0;
  if (!ReadFile(handle_, &byte, 1, &got, &where) || got != 1 || byte != kEndMark) return;
  const char space = ' ';
  DWORD put = 0;
  where = At(at);
  if (!WriteFile(handle_, &space, 1, &put, &where)) ThrowLastError();
  if (put == 0) throw FileError(kDiskFull);
  // Reading and writing at an offset moved the file pointer: back to the end.
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle_, none, nullptr, FILE_END)) ThrowLastError();
}

void TAppendFile::Write(const char* data, std::size_t size) {
  if (size > 0 && markAt_ >= 0) ReplaceEndMark();
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(handle_, data, Chunk(size), &put, nullptr)) ThrowLastError();
    if (put == 0) throw FileError(kDiskFull);
    data += put;
    size -= put;
  }
}

void TAppendFile::ReleaseReserved() noexcept {
  if (!reserved_) return;
  reserved_ = false;
  // Nobody else writes the file while this handle is open (the sharing mode), so its end is
  // known: the allocation goes back to it, which frees the room reserved and not used.
  LARGE_INTEGER end{};
  if (!GetFileSizeEx(handle_, &end)) return;
  FILE_ALLOCATION_INFO info{};
  info.AllocationSize.QuadPart = end.QuadPart;
  SetFileInformationByHandle(handle_, FileAllocationInfo, &info, sizeof info);
}

TAppendFile::~TAppendFile() {
  if (!handle_) return;
  ReleaseReserved();
  CloseHandle(handle_);
}

void TAppendFile::Close() {
  HANDLE handle = handle_;
  if (!handle) return;
  // The appended bytes are handed to the device before success is reported.
  const DWORD flushError = FlushFileBuffers(handle) ? ERROR_SUCCESS : GetLastError();
  ReleaseReserved();
  handle_ = nullptr;
  const DWORD closeError = CloseHandle(handle) ? ERROR_SUCCESS : GetLastError();
  if (flushError != ERROR_SUCCESS) ThrowError(flushError);
  if (closeError != ERROR_SUCCESS) ThrowError(closeError);
}

}  // namespace velmora
