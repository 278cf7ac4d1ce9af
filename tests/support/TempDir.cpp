// SPDX-License-Identifier: MIT
#include "TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace velmora::testing {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp here: try random names until one is new.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("velmora-test-" + std::to_string(random() % 1000000000));
    // Returns false when the folder already exists, so only a folder made by this very call is
    // taken over and later removed.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
#else
  // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that can be
  // changed.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the folder, and remove_all needs them. Errors
  // are dropped, as a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& name,
                                     std::string_view bytes) const {
  std::filesystem::path file = path_ / name;
  WriteBytes(file, bytes);
  return file;
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifndef _WIN32
// A body that throws gives 255. _exit skips the exit handlers and stream buffers copied from the
// parent. Only the low 8 bits of the result come back, so 256 would read as 0.
int RunInChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int result = 255;
    try {
      result = body();
    } catch (...) {
    }
    ::_exit(result);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool DropPrivileges() {
  const uid_t nobody = 65534;
  // The group goes first: once the user is changed, the process may no longer change its groups.
  return ::setresgid(nobody, nobody, nobody) == 0 && ::setresuid(nobody, nobody, nobody) == 0;
}

std::uint64_t RoomBeyondTheEnd(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  const auto block = static_cast<std::uint64_t>(st.st_blksize);
  // Rounds the size up to whole blocks: with 4096-byte blocks, 5000 bytes use 8192. If 24 units of
  // 512 bytes are held (12288), 4096 lie beyond the end.
  const std::uint64_t used = (static_cast<std::uint64_t>(st.st_size) + block - 1) / block * block;
  const std::uint64_t held = static_cast<std::uint64_t>(st.st_blocks) * 512;
  // A sparse file can hold less than its size, and the unsigned difference would wrap.
  return held > used ? held - used : 0;
}
#endif

}  // namespace velmora::testing
