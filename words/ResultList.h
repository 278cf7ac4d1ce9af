// SPDX-License-Identifier: MIT
// The few operations through which a word list meets the window's result list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileIdentity.h"

namespace velmora {

// How often a word occurs in the file its list was read from, and where it occurs first.
struct TOccurrence {
  std::uint64_t count = 0;  // the number of times; 0 when nothing is known of the word
  std::uint64_t first = 0;  // the byte offset of its first occurrence in that file
};

class TResultList {
 public:
  virtual ~TResultList() = default;

  virtual int EntryCount() const = 0;
  virtual const std::string& EntryText(int index) const = 0;
  virtual bool EntryChecked(int index) const = 0;
  virtual void RemoveAllEntries() = 0;
  virtual void AddEntry(std::string text) = 0;

  // Removes all entries, then adds `texts` unticked, in order. A list with many entries
  // overrides this to do it in one step instead of one notification per entry.
  virtual void ReplaceEntries(std::vector<std::string> texts) {
    RemoveAllEntries();
    for (auto& text : texts) AddEntry(std::move(text));
  }

  // Where the words of the entries were found: one per entry, in their order, in the file
  // `source` as it was when it was read (`identity`). Called right after ReplaceEntries; a
  // list that does not show it ignores it.
  virtual void SetEntryOccurrences(std::vector<TOccurrence> occurrences,
                                   std::filesystem::path source, TFileIdentity identity) {
    (void)occurrences;
    (void)source;
    (void)identity;
  }
};

}  // namespace velmora
