// SPDX-License-Identifier: MIT
// Arbitrary sequences of list operations (Add, Contains, Remove, DeleteAt, Subtract, also of a
// list from itself) on two lists, checked after every step against plain vectors changed one
// word at a time. Words come from a small vocabulary, with empty slots and repeats, so that
// lookups hit as often as they miss, or are arbitrary bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScratchFile.h"
#include "WordUnit.h"
#include "support/ReferenceWords.h"

namespace {

using velmora::TWordList;
using velmora::fuzz::Finding;
using velmora::testing::ReferenceRemove;
using velmora::testing::Words;

std::string ConsumeWord(FuzzedDataProvider& in) {
  static const char* const kVocabulary[] = {
      "", "ab", "cd", "ab'", "don't", "x", "Two Words", "abcdefgh", "abcdefghi", "abcdefgh\x00i"};
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(24);
  const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kVocabulary) - 1);
  return i == std::size(kVocabulary) - 1 ? std::string(kVocabulary[i], 10) : kVocabulary[i];
}

void Check(const TWordList& list, const Words& model, const char* after) {
  if (list.Words() != model || list.Count() != static_cast<int>(model.size()))
    Finding(std::string("the list differs from one-word-at-a-time changes after ") + after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  TWordList lists[2];
  Words models[2];
  for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
    const int which = in.ConsumeIntegralInRange<int>(0, 1);
    TWordList& list = lists[which];
    Words& model = models[which];
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {
        const int times = in.ConsumeIntegralInRange<int>(1, 40);
        const std::string word = ConsumeWord(in);
        for (int i = 0; i < times; ++i) {
          list.Add(word);
          model.push_back(word);
        }
        Check(list, model, "Add");
        break;
      }
      case 1: {
        const std::string word = ConsumeWord(in);
        const bool present = std::find(model.begin(), model.end(), word) != model.end();
        if (list.Contains(word) != present) Finding("Contains disagrees with a linear search");
        break;
      }
      case 2: {
        const std::string word = ConsumeWord(in);
        list.Remove(word);
        ReferenceRemove(model, word);
        Check(list, model, "Remove");
        break;
      }
      case 3:
        if (!model.empty()) {
          const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1);
          list.DeleteAt(static_cast<int>(at));
          model.erase(model.begin() + static_cast<long>(at));
          Check(list, model, "DeleteAt");
        }
        break;
      case 4: {
        const Words theirs = models[1 - which];
        list.Subtract(lists[1 - which]);
        for (const auto& w : theirs) ReferenceRemove(model, w);
        Check(list, model, "Subtract");
        break;
      }
      case 5: {
        // Removing each word of a list from the same list, one word after another.
        const Words mine = model;
        list.Subtract(list);
        for (const auto& w : mine) ReferenceRemove(model, w);
        Check(list, model, "Subtract from itself");
        break;
      }
    }
  }
  return 0;
}
