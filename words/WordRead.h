// SPDX-License-Identifier: MIT
// The reading engine behind TWordList::CreateFromFile: a file's bytes streamed in chunks,
// scanned for words a block at a time, filtered for words seen a moment ago, and looked up
// in batches in the list's hash index; with occurrences, each word counted as it goes.
// Internal to the word lists.
#pragma once

#include <cstdint>
#include <memory>

#include "ResultList.h"
#include "WordStore.h"

namespace velmora {

class TReadFile;

namespace detail {

class WordIndex;

// The distinct words of `file` (of `fileBytes` bytes, 0 when not known), in the order of
// their first occurrence, into the empty `words`; returns the index that holds them. With
// `occurrences` (empty), one TOccurrence per word too. Throws what the file or an allocation
// throws; `words` and `occurrences` then hold part of the words.
std::unique_ptr<WordIndex> ReadWords(TReadFile& file, std::uintmax_t fileBytes, WordStore& words,
                                     PodArray<TOccurrence>* occurrences);

}  // namespace detail
}  // namespace velmora
