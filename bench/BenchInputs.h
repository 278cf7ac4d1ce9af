// SPDX-License-Identifier: MIT
// Deterministic inputs for the word-list benchmarks: English-like text with a Zipf-like word
// frequency, and files of distinct words. Same seed, same bytes, on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::bench {

// splitmix64: small, fast and the same everywhere.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0.
  std::uint32_t Below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }

 private:
  std::uint64_t state_;
};

// `count` distinct lower-case words of 2 to 14 letters, some with an apostrophe, in the
// order they were drawn.
std::vector<std::string> DistinctWords(std::size_t count, std::uint64_t seed);

// About `bytes` bytes of English-like text: words of a vocabulary drawn with a Zipf-like
// frequency, capitals after a full stop, commas, digits, apostrophes, lines of about 70
// bytes ending in LF or CR LF.
std::string EnglishLikeText(std::size_t bytes, std::uint64_t seed);

// Writes `bytes` to `file`, replacing it.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace velmora::bench
