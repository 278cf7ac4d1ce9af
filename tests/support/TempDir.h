// SPDX-License-Identifier: MIT
// Test helpers: a fresh temporary folder per fixture, whole-file reads and writes, and a
// child process that runs a check with other privileges or limits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::testing {

// A new empty folder below the system's temporary folder, removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name, after writing `bytes` to it.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

#ifndef _WIN32
// Runs `body` in a forked child and returns its result (0..255), or -1 when the child did
// not end normally. Used to drop privileges or lower limits without touching the test runner.
int RunInChild(const std::function<int()>& body);

// In a child: gives up root for the unprivileged "nobody" user. False when that failed.
bool DropPrivileges();

// The bytes the file system holds for `file` beyond its end (room reserved and not written),
// as du counts them against the size; 0 when the file cannot be looked at.
std::uint64_t RoomBeyondTheEnd(const std::filesystem::path& file);
#endif

}  // namespace velmora::testing
