// SPDX-License-Identifier: MIT
// The few operations through which a word list meets the window's result list.
#pragma once

#include <string>
#include <vector>

namespace velmora {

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
};

}  // namespace velmora
