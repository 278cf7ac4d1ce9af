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

// The distinct words of `bytes`, in the order of their first occurrence: runs of ASCII
// letters and apostrophes, folded to lower case, at least two bytes long; nothing after the
// first byte 26 is looked at.
inline Words ReferenceExtract(std::string_view bytes) {
  Words words;
  std::string current;
  auto take = [&] {
    if (!current.empty()) {
      bool contained = false;
      for (const auto& w : words) contained = contained || w == current;
      if (!contained && current.size() > 1) words.push_back(current);
    }
    current.clear();
  };
  for (unsigned char c : bytes) {
    if (c == 26) break;
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c == 39) {
      if (c >= 65 && c <= 90) c += 32;
      current += static_cast<char>(c);
    } else {
      take();
    }
  }
  take();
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
  std::string current;
  std::size_t start = 0;
  auto take = [&] {
    if (current.size() > 1) {
      bool counted = false;
      for (auto& f : found) {
        if (f.word == current) {
          ++f.count;
          counted = true;
          break;
        }
      }
      if (!counted) found.push_back({current, 1, start});
    }
    current.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 26) break;
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c == 39) {
      if (current.empty()) start = i;
      if (c >= 65 && c <= 90) c += 32;
      current += static_cast<char>(c);
    } else {
      take();
    }
  }
  take();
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
// and nothing else; a last byte 26 of the old content is replaced by the first appended byte
// (an earlier one stays). With no slots nothing is written and the file stays as it was.
inline std::string ReferenceAppend(std::string old, const Words& slots) {
  if (slots.empty()) return old;
  if (!old.empty() && old.back() == 26) old.pop_back();
  for (const auto& slot : slots) {
    old += ' ';
    old += slot;
  }
  return old;
}

}  // namespace velmora::testing
