// SPDX-License-Identifier: MIT
// The part of the file layer that is the same on every platform.
#include "TextFile.h"

#include <cstring>

#include "FileError.h"
#include "WordRule.h"

namespace velmora {

std::size_t TReadFile::Read(char* buffer, std::size_t size) {
  if (ended_ || size == 0) return 0;
  // Up to the size at opening: bytes appended since are left for the next reading.
  const std::uint64_t left = sizeAtOpening_ - readSoFar_;
  if (left == 0) {
    ended_ = true;
    return 0;
  }
  if (size > left) size = static_cast<std::size_t>(left);
  std::size_t got = ReadSome(buffer, size);
  if (got == 0) {
    // The file was cut short while it was being read: the words seen so far are no
    // faithful picture of it.
    ended_ = true;
    throw FileError(kReadBeyondEnd);
  }
  readSoFar_ += got;
  if (const void* mark = std::memchr(buffer, kEndMark, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer);
    ended_ = true;
  }
  return got;
}

}  // namespace velmora
