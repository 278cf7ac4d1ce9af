// SPDX-License-Identifier: MIT
#include "WordUnit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <system_error>

#include "FileError.h"
#include "TextFile.h"
#include "WordIndex.h"
#include "WordRead.h"

namespace velmora {

using detail::KeyOf;
using detail::WordIndex;

namespace {

// Calls found(i, pos) for every slot i of `words`, in order, whose word `index` (of `indexed`)
// holds at pos. The key of each word is made, and its slot fetched, kAhead words before it
// is looked up, so that the memory of a large table is seldom waited for.
template <typename Found>
void ForEachFound(const WordIndex& index, const detail::WordStore& indexed,
                  const detail::WordStore& words, Found&& found) {
  constexpr std::size_t kAhead = 16;  // a power of two
  std::array<detail::Key, kAhead> keys;
  const std::size_t count = words.size();
  for (std::size_t i = 0; i < std::min(kAhead, count); ++i) {
    keys[i] = KeyOf(words[i]);
    index.PrefetchSlot(keys[i]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const detail::Key key = keys[i % kAhead];
    if (i + kAhead < count) {
      keys[i % kAhead] = KeyOf(words[i + kAhead]);
      index.PrefetchSlot(keys[i % kAhead]);
    }
    const std::uint32_t pos = index.Find(indexed, words[i], key);
    if (pos != WordIndex::kNone) found(i, pos);
  }
}

// Sets drop[pos] for every slot pos of `mine` (indexed by `index`) whose word `theirs` holds;
// returns how many it set.
std::size_t MarkHeld(const WordIndex& index, const detail::WordStore& mine,
                     const WordIndex* theirIndex, const detail::WordStore& theirs,
                     detail::PodArray<unsigned char>& drop) {
  std::size_t set = 0;
  auto mark = [&](std::uint32_t pos) {
    set += drop[pos] == 0;
    drop[pos] = 1;
  };
  if (theirIndex == nullptr || !index.ForEachShared(mine, *theirIndex, theirs, mark))
    ForEachFound(index, mine, theirs, [&](std::size_t, std::uint32_t pos) { mark(pos); });
  return set;
}

}  // namespace

TWordList::TWordList() = default;
TWordList::~TWordList() = default;

WordIndex& TWordList::CurrentIndex() const {
  if (!index_) index_ = std::make_unique<WordIndex>(words_);
  return *index_;
}

bool TWordList::Contains(std::string_view word) const {
  if (words_.empty()) return false;
  return CurrentIndex().Find(words_, word, KeyOf(word)) != WordIndex::kNone;
}

std::vector<std::string> TWordList::Words() const {
  std::vector<std::string> words;
  words.reserve(words_.size());
  for (std::size_t i = 0; i < words_.size(); ++i) words.emplace_back(words_[i]);
  return words;
}

std::vector<TOccurrence> TWordList::Occurrences() const {
  return std::vector<TOccurrence>(occurrences_.data(), occurrences_.data() + occurrences_.size());
}

void TWordList::Add(std::string word) {
  if (withOccurrences_) occurrences_.PushBack({});  // nothing known of the added word
  try {
    words_.Add(word);
  } catch (...) {
    if (withOccurrences_) occurrences_.Truncate(occurrences_.size() - 1);
    throw;
  }
  if (!index_) return;
  try {
    const std::size_t last = words_.size() - 1;
    index_->Insert(words_, words_[last], KeyOf(word), static_cast<std::uint32_t>(last));
  } catch (...) {
    index_.reset();  // rebuilt from Words() when next needed
    throw;
  }
}

std::unique_ptr<TWordList> TWordList::CreateFromFile(const std::filesystem::path& fileName,
                                                     TReading reading) {
  auto list = std::make_unique<TWordList>();
  list->fileName_ = fileName;
  TReadFile file(fileName);
  // Taken before the first byte is read: a change made while the file is read changes it.
  list->fileIdentity_ = file.Identity();
  std::error_code ignored;
  std::uintmax_t fileBytes = std::filesystem::file_size(fileName, ignored);
  if (fileBytes == static_cast<std::uintmax_t>(-1)) fileBytes = 0;
  if (reading == kWithOccurrences) list->withOccurrences_ = true;
  list->index_ = detail::ReadWords(file, fileBytes, list->words_,
                                   list->withOccurrences_ ? &list->occurrences_ : nullptr);
  file.Close();
  list->words_.ShrinkIfSparse();
  list->occurrences_.ShrinkToFit();  // 16 bytes a word, not a byte more
  return list;
}

std::unique_ptr<TWordList> TWordList::CreateFromChecked(const TResultList& list) {
  auto words = std::make_unique<TWordList>();
  const int count = list.EntryCount();
  words->words_.Reserve(static_cast<std::size_t>(std::max(count, 0)), 0);
  for (int i = 0; i < count; ++i)
    words->words_.Add(list.EntryChecked(i) ? std::string_view(list.EntryText(i))
                                           : std::string_view());
  return words;
}

void TWordList::DeleteAt(int index) {
  const auto at = static_cast<std::size_t>(index);
  if (withOccurrences_) {
    std::memmove(occurrences_.data() + at, occurrences_.data() + at + 1,
                 (occurrences_.size() - at - 1) * sizeof(TOccurrence));
    occurrences_.Truncate(occurrences_.size() - 1);
  }
  words_.Erase(at);
  index_.reset();
}

void TWordList::Remove(std::string_view word) {
  if (words_.empty()) return;
  std::uint32_t pos = CurrentIndex().Find(words_, word, KeyOf(word));
  if (pos != WordIndex::kNone) DeleteAt(static_cast<int>(pos));
}

void TWordList::Subtract(const TWordList& other) {
  if (&other == this) {
    // Removing each word of a list from itself, one by one, leaves nothing.
    words_.Clear();
    occurrences_.Truncate(0);
    index_.reset();
    return;
  }
  if (words_.empty() || other.words_.empty()) return;

  // Removing the words of `other` one at a time removes, for every distinct word, its first
  // k slots here, where k is how often `other` holds it; removals of different words do not
  // affect each other. So one pass with a count per distinct word gives the same list.
  // The marks and counts below are zero-filled blocks the system hands out as they are used;
  // the marks, set at random and then read through, get all their pages at once.
  const std::size_t count = words_.size();
  detail::PodArray<unsigned char> drop(count);
  drop.Populate();
  std::size_t removed = 0;
  const detail::WordStore& theirs = other.words_;
  const bool distinctHere = index_ && index_->AllDistinct(count);
  if (distinctHere && theirs.size() < count) {
    // Every word here once (a list read from a file): a word goes when `other` holds it at
    // all. Going through the words of the shorter list `other` (through its index's slots
    // where it has one, else looking each up here) finds the same slots with fewer lookups.
    removed = MarkHeld(*index_, words_, other.index_.get(), theirs, drop);
  } else if (distinctHere) {
    // The same, `other` the longer list: each word here is looked up there, and goes when it
    // is found, with no count of what `other` has removed (each word here is found once).
    ForEachFound(other.CurrentIndex(), theirs, words_, [&](std::size_t i, std::uint32_t) {
      drop[i] = 1;
      ++removed;
    });
  } else {
    const WordIndex& index = other.CurrentIndex();
    // A word of `other` removes as many slots here as `other` holds it (held[pos] times for
    // the word whose first slot there is pos; once in a list read from a file, whose words are
    // all different); taken[pos] counts those it has removed.
    detail::PodArray<std::uint32_t> held;
    const bool once = index.AllDistinct(theirs.size());
    if (!once) {
      held = detail::PodArray<std::uint32_t>(theirs.size());
      for (std::size_t i = 0; i < theirs.size(); ++i)
        ++held[index.Find(theirs, theirs[i], KeyOf(theirs[i]))];
    }
    detail::PodArray<std::uint32_t> taken(theirs.size());
    ForEachFound(index, theirs, words_, [&](std::size_t i, std::uint32_t pos) {
      if (taken[pos] < (once ? 1 : held[pos])) {
        ++taken[pos];
        drop[i] = 1;
        ++removed;
      }
    });
  }
  if (removed == 0) return;
  words_.KeepIf([&](std::size_t i) { return drop[i] == 0; });
  if (withOccurrences_) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (drop[i] == 0) occurrences_[kept++] = occurrences_[i];
    occurrences_.Truncate(kept);
  }
  index_.reset();
}

void TWordList::FillCheckList(TResultList& list) const {
  list.ReplaceEntries(Words());
  if (withOccurrences_) list.SetEntryOccurrences(Occurrences(), fileName_, fileIdentity_);
}

void TWordList::AppendToFile(const std::filesystem::path& fileName) const {
  TAppendFile file(fileName);
  // Room for all of it first, so that a disk too full for the whole append, or a file size
  // limit it would pass, is reported before a word is written, rather than after a word cut
  // in two.
  file.Reserve(static_cast<std::uint64_t>(words_.size()) + words_.ByteCount());
  // Slots are written in batches; each is a space followed by the slot's bytes.
  constexpr std::size_t kBatch = 1 << 16;
  std::string batch;
  batch.reserve(kBatch + 64);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    batch += ' ';
    batch += words_[i];
    if (batch.size() >= kBatch) {
      file.Write(batch.data(), batch.size());
      batch.clear();
    }
  }
  if (!batch.empty()) file.Write(batch.data(), batch.size());
  file.Close();
}

}  // namespace velmora
