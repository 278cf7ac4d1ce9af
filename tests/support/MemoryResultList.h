// SPDX-License-Identifier: MIT
// An in-memory result list: the entries a window's check list would hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ResultList.h"

namespace velmora::testing {

// Entries live in a vector and are addressed by position. The occurrences are kept apart from
// them, so a test can look at what was handed over.
class MemoryResultList : public TResultList {
 public:
  struct Entry {
    std::string text;
    bool checked = false;
  };

  MemoryResultList() = default;
  MemoryResultList(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  int EntryCount() const override { return static_cast<int>(entries_.size()); }
  // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned value
  // and throws too.
  const std::string& EntryText(int index) const override { return entries_.at(index).text; }
  bool EntryChecked(int index) const override { return entries_.at(index).checked; }
  // Clears the entries only; the occurrences handed over earlier stay.
  void RemoveAllEntries() override { entries_.clear(); }
  void AddEntry(std::string text) override { entries_.push_back({std::move(text), false}); }
  void SetEntryOccurrences(std::vector<TOccurrence> found, std::filesystem::path source,
                           TFileIdentity identity) override {
    occurrences = std::move(found);
    occurrencesSource = std::move(source);
    occurrencesIdentity = identity;
  }

  // What SetEntryOccurrences handed over last.
  std::vector<TOccurrence> occurrences;
  std::filesystem::path occurrencesSource;
  TFileIdentity occurrencesIdentity;

  // Writable, so a test can check an entry; AddEntry always adds it unchecked.
  std::vector<Entry>& entries() { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace velmora::testing
