// SPDX-License-Identifier: MIT
// A plain model of the word rules, written straight from them: one byte at a time, a linear
// search before each insertion, removals one word after another, and the bytes an append
// writes. The fast lists are checked against it by the differential tests and the fuzzers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

using Words = std::vector<std::string>;

// Calls take(start, run) for every maximal run of ASCII letters and apostrophes in `bytes`,
// folded to lower case, with the offset of its first byte; nothing after the first byte 26
// is looked at.
template <typename Take>
void ForEachRun(std::string_view bytes, Take take) {
  std::string current;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 26) break;
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c == 39) {
      if (current.empty()) start = i;
      if (c >= 65 && c <= 90) c += 32;
      current += static_cast<char>(c);
    } else if (!current.empty()) {
      take(start, current);
      current.clear();
    }
  }
  if (!current.empty()) take(start, current);
}

// The distinct words of `bytes`, in the order of their first occurrence: runs of ASCII
// letters and apostrophes, folded to lower case, at least two bytes long.
inline Words ReferenceExtract(std::string_view bytes) {
  Words words;
  ForEachRun(bytes, [&](std::size_t, const std::string& run) {
    bool contained = false;
    for (const auto& w : words) contained = contained || w == run;
    if (!contained && run.size() > 1) words.push_back(run);
  });
  return words;
}

// How often each distinct word of `bytes` occurs and the offset of its first byte the first
// time, in the order of ReferenceExtract: every run that makes a word counts, the first too.
struct ReferenceOccurrence {
  std::string word;
  std::size_t count = 0;
  std::size_t first = 0;
};
inline std::vector<ReferenceOccurrence> ReferenceOccurrences(std::string_view bytes) {
  std::vector<ReferenceOccurrence> found;
  ForEachRun(bytes, [&](std::size_t start, const std::string& run) {
    if (run.size() < 2) return;
    for (auto& f : found) {
      if (f.word == run) {
        ++f.count;
        return;
      }
    }
    found.push_back({run, 1, start});
  });
  return found;
}

// Removes the first slot equal to `word`; no match, no change.
inline void ReferenceRemove(Words& words, const std::string& word) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == word) {
      words.erase(words.begin() + static_cast<long>(i));
      return;
    }
  }
}

// What appending `slots` to a file that held `old` leaves in it: a space before every slot
// and nothing else; a last byte 26 of the old content becomes a space (an earlier one stays).
// With no slots nothing is written and the file stays as it was.
inline std::string ReferenceAppend(std::string old, const Words& slots) {
  if (slots.empty()) return old;
  if (!old.empty() && old.back() == 26) old.back() = ' ';
  for (const auto& slot : slots) {
    old += ' ';
    old += slot;
  }
  return old;
}

}  // namespace velmora::testing
