// SPDX-License-Identifier: MIT
// TWordList: the distinct words of a text file, the operations on such lists, and the
// append of a list to the dictionary file.
//
// A word is a run of ASCII letters and apostrophes, folded to lower case, at least two bytes
// long (the rule itself: WordRule.h). Lists keep the order of first occurrence. Lookups go
// through a hash index (WordIndex.h) that is kept in step with Words(), so loading a file is
// linear in its size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileIdentity.h"
#include "ResultList.h"
#include "WordStore.h"

namespace velmora {

namespace detail {
class WordIndex;
}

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
  // The slot at `index` (0-based, valid), as long as the list is not changed.
  std::string_view Word(int index) const { return words_[static_cast<std::size_t>(index)]; }
  // A copy of every slot, in order. The slots are stored one after another in one buffer,
  // not as strings: Word() reads one without a copy.
  std::vector<std::string> Words() const;
  // True for a list read kWithOccurrences: it then holds one TOccurrence per slot (a slot
  // added later has count 0), which the operations below keep with its word.
  bool HasOccurrences() const { return withOccurrences_; }
  // The occurrence of the slot at `index` (0-based, valid) of a list that has them.
  const TOccurrence& Occurrence(int index) const {
    return occurrences_[static_cast<std::size_t>(index)];
  }
  // A copy of every slot's occurrence, in order; empty for a list without them.
  std::vector<TOccurrence> Occurrences() const;
  // The memory the occurrences take, in bytes.
  std::size_t OccurrenceBytes() const { return occurrences_.capacity() * sizeof(TOccurrence); }
  const std::filesystem::path& FileName() const { return fileName_; }
  // The file as CreateFromFile opened it, to tell later whether it is still the same.
  const TFileIdentity& FileIdentity() const { return fileIdentity_; }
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
  detail::WordIndex& CurrentIndex() const;

  detail::WordStore words_;
  bool withOccurrences_ = false;
  detail::PodArray<TOccurrence> occurrences_;  // one per slot of words_ when withOccurrences_
  std::filesystem::path fileName_;
  TFileIdentity fileIdentity_;
  mutable std::unique_ptr<detail::WordIndex>
      index_;  // built on first use, dropped when a slot is taken out
};

}  // namespace velmora
