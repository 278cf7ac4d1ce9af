// SPDX-License-Identifier: MIT
// One scratch file per fuzzing process, in a private folder below the temporary folder that
// is removed when the process ends normally. Each input rewrites the file from scratch.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::fuzz {

class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("mkdtemp");
    folder_ = pattern;
    path_ = folder_ / "file.txt";
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // Replaces the file's content with `bytes`.
  void Write(std::string_view bytes) const {
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("open for writing");
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) Fail("write");
      done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0) Fail("close");
  }

  // The device and inode of the file, to tell whether it is still the same file.
  std::pair<dev_t, ino_t> Identity() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) Fail("stat");
    return {st.st_dev, st.st_ino};
  }

  // The file's whole content.
  std::string Read() const {
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open for reading");
    std::string bytes;
    char buffer[1 << 14];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0) Fail("read");
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
  }

 private:
  // A broken scratch folder is a broken machine, not a finding: stop loudly.
  [[noreturn]] static void Fail(const char* what) {
    std::perror(what);
    std::_Exit(2);
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Stops the fuzzer with a finding: the message, then an abort that libFuzzer records.
[[noreturn]] inline void Finding(const std::string& message) {
  std::fprintf(stderr, "FINDING: %s\n", message.c_str());
  std::abort();
}

}  // namespace velmora::fuzz
