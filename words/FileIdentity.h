// SPDX-License-Identifier: MIT
// What tells one state of a file from another, as the file layer sees it through an open file.
#pragma once

#include <cstdint>

namespace velmora {

// Which file it is (the device or volume, the file's number there) and its size and times at
// the moment they were taken. A file written to, cut, touched or replaced by another one since
// has another identity; equal identities mean the same bytes, unless the file was rewritten to
// the same size within one tick of the file system's clock and its times were kept.
struct TFileIdentity {
  bool known = false;         // false: nothing could be learnt; matches no other identity
  std::uint64_t device = 0;   // st_dev; the volume serial number on Windows
  std::uint64_t file = 0;     // st_ino; the file index on Windows
  std::uint64_t size = 0;     // in bytes
  std::int64_t modified = 0;  // the last write: nanoseconds (POSIX), 100 ns ticks (Windows)
  std::int64_t changed = 0;   // the last change of content or status (ctime, ChangeTime)

  // True when both were taken and tell the same file in the same state.
  bool SameAs(const TFileIdentity& other) const {
    return known && other.known && device == other.device && file == other.file &&
           size == other.size && modified == other.modified && changed == other.changed;
  }
};

}  // namespace velmora
