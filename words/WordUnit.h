// SPDX-License-Identifier: MIT
// TWordList: the distinct words of a text file, the operations on such lists, and the
// append of a list to the dictionary file.
//
// A word is a run of ASCII letters and apostrophes, folded to lower case, at least two bytes
// long. Lists keep the order of first occurrence. Lookups go through a hash index that is
// kept in step with Words(), so loading a file is linear in its size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ResultList.h"

namespace velmora {

class TReadFile;

class TWordList {
 public:
  TWordList();
  ~TWordList();
  TWordList(const TWordList&) = delete;
  TWordList& operator=(const TWordList&) = delete;

  // What CreateFromFile records beside the words.
  enum TReading {
    kWordsOnly,
    kWithOccurrences,  // also each word's TOccurrence, in the same pass
  };

  // Reads the distinct words of an existing file. The file is read up to its end or up to
  // the first byte 26, whichever comes first. Throws FileError; no list results then.
  static std::unique_ptr<TWordList> CreateFromFile(const std::filesystem::path& fileName,
                                                   TReading reading = kWordsOnly);

  // One slot per entry of `list`: the entry's text when ticked, else the empty string.
  static std::unique_ptr<TWordList> CreateFromChecked(const TResultList& list);

  // True when some slot equals `word` byte for byte.
  bool Contains(std::string_view word) const;
  // Appends `word` in a new last slot.
  void Add(std::string word);
  int Count() const { return static_cast<int>(words_.size()); }
  const std::vector<std::string>& Words() const { return words_; }
  // One entry per slot of Words() for a list read kWithOccurrences (a slot added later has
  // count 0); empty for any other list. The operations below keep it in step with Words().
  const std::vector<TOccurrence>& Occurrences() const { return occurrences_; }
  const std::filesystem::path& FileName() const { return fileName_; }
  void SetFileName(std::filesystem::path fileName) { fileName_ = std::move(fileName); }

  // Removes the slot at `index` (0-based, valid); later slots move down one.
  void DeleteAt(int index);
  // Removes the first slot equal to `word`; no match, no change.
  void Remove(std::string_view word);
  // Removes each word of `other` in turn, in the other list's order.
  void Subtract(const TWordList& other);

  // Replaces the entries of `list` with this list's words, unticked, in order, and hands it
  // their occurrences when the list has them.
  void FillCheckList(TResultList& list) const;
  // Appends " <slot>" for every slot to the end of an existing file: no line break, never
  // creates the file. Throws FileError; what was written before a failure stays.
  void AppendToFile(const std::filesystem::path& fileName) const;

 private:
  class Index;
  template <bool kWithOccurrences>
  void ReadWords(TReadFile& file);
  // Adds `word` unless it is there already; returns its position.
  std::uint32_t AddHashed(std::string_view word, std::uint64_t hash);
  Index& CurrentIndex() const;

  std::vector<std::string> words_;
  std::vector<TOccurrence> occurrences_;  // empty, or one per slot of words_
  std::filesystem::path fileName_;
  mutable std::unique_ptr<Index> index_;  // built on first use, dropped when a slot is taken out
};

}  // namespace velmora
