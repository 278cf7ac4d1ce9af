// SPDX-License-Identifier: MIT
#include "WordUnit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "FileError.h"
#include "TextFile.h"
#include "WordIndex.h"
#include "WordRule.h"
#include "WordScan.h"

namespace velmora {

using detail::KeyOf;
using detail::KeyOfPadded;
using detail::LoadExact;
using detail::LoadPadded;
using detail::PartOf;
using detail::WordIndex;

namespace {

// The read chunk: large enough that the system calls do not count, small enough that it stays
// in the processor's second-level cache next to the hot part of the index while it is scanned.
constexpr std::size_t kChunkSize = 1 << 16;
// Bytes after the end of a chunk in the read buffer: the scan reads whole blocks of 64, and a
// word is read 8 bytes at a time (up to 7 bytes past its end) and copied 16 at a time (up to
// 15 past its end); those bytes are zeros.
constexpr std::size_t kPadding = 64;

#if defined(__GNUC__) || defined(__clang__)
#define VELMORA_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define VELMORA_NOINLINE __declspec(noinline)
#else
#define VELMORA_NOINLINE
#endif

// A word found in a chunk: its folded bytes in the read buffer.
struct Found {
  const char* start;
  std::size_t size;
};
constexpr std::size_t kBatch = 32;

// The words of a chunk are looked up in batches, in their order: the keys of a batch first,
// with a hint to fetch their slots, then the lookups, so that the memory of the table (and
// of the words it points to) is waited for once per batch rather than once per word.
struct Lookups {
  WordIndex& index;
  detail::WordStore& words;
  std::array<Found, kBatch> batch{};
  std::array<detail::Key, kBatch> keys{};
  std::array<std::uint32_t, kBatch> candidate{};

  // Adds the first `count` words of the batch that are not in the list yet. Kept out of line,
  // so that the scan loop that calls it keeps its state in registers.
  VELMORA_NOINLINE void Flush(std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
      keys[j] = KeyOfPadded(batch[j].start, batch[j].size);
      index.PrefetchSlot(keys[j]);
    }
    // A word of more than 8 bytes that is in the list is compared with its bytes there:
    // where to find them, and then the bytes, are fetched for the batch the same way.
    std::size_t candidates = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const std::uint32_t pos = index.Candidate(keys[j]);
      if (pos == WordIndex::kNone) continue;
      words.PrefetchEnds(pos);
      candidate[candidates++] = pos;
    }
    for (std::size_t j = 0; j < candidates; ++j) words.PrefetchBytes(candidate[j]);
    for (std::size_t j = 0; j < count; ++j) {
      const std::string_view word(batch[j].start, batch[j].size);
      if (index.Insert(words, word, keys[j], static_cast<std::uint32_t>(words.size())))
        words.AddPadded(word);
    }
  }
};

// Most words of a text are words seen a moment ago. Two small direct-mapped tables of the
// words seen last, one of words of up to 8 bytes and one of words of 9 to 16, let them
// through without a key or a look at the index: a word found there has been taken before,
// so it is in the list already or waits in the batch. An entry is the word's bytes,
// zero-padded (all zero for none: a word is never all zero bytes). A run of one byte may
// land there too; it is dropped either way.
struct Recent {
  std::uint64_t first, second;
};
constexpr int kRecentShortBits = 14;   // 128 KiB
constexpr int kRecentMediumBits = 13;  // 128 KiB
constexpr std::size_t kRecentShort = std::size_t{1} << kRecentShortBits;
constexpr std::size_t kRecentMedium = std::size_t{1} << kRecentMediumBits;

// What the block scan hands every run of word bytes to: the recent-word filter, then the
// batch. A plain value (pointers and a count) that the scan loop keeps in registers.
struct Collector {
  std::uint64_t* recentShort;  // kRecentShort entries
  Recent* recentMedium;        // kRecentMedium entries
  Found* batch;
  std::size_t batched;
  Lookups* lookups;

  void operator()(const unsigned char* start, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(start);
    const std::uint64_t first = LoadPadded(p, size);
    if (size <= 8) {
      std::uint64_t& seen = recentShort[(first * 0x9E3779B97F4A7C15ull) >> (64 - kRecentShortBits)];
      if (seen == first) return;
      seen = first;
    } else if (size <= 16) {
      const std::uint64_t second = LoadPadded(p + 8, size - 8);
      Recent& seen =
          recentMedium[((first ^ (second * 0xE7037ED1A0B428DBull)) * 0x9E3779B97F4A7C15ull) >>
                       (64 - kRecentMediumBits)];
      if (seen.first == first && seen.second == second) return;
      seen = Recent{first, second};
    }
    batch[batched] = Found{p, size};
    batched += size >= kMinWordSize;  // a shorter run is no word
    if (batched == kBatch) {
      lookups->Flush(batched);
      batched = 0;
    }
  }
};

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

void TWordList::Add(std::string word) {
  words_.Add(word);
  if (!index_) return;
  try {
    const std::size_t last = words_.size() - 1;
    index_->Insert(words_, words_[last], KeyOf(word), static_cast<std::uint32_t>(last));
  } catch (...) {
    index_.reset();  // rebuilt from Words() when next needed
    throw;
  }
}

// Adds `word` unless it is there already; `hash` is its key's hash.
void TWordList::AddHashed(std::string_view word, std::uint64_t hash) {
  const detail::Key key{PartOf<LoadExact>(word.data(), word.size(), 0), hash, word.size()};
  if (CurrentIndex().Insert(words_, word, key, static_cast<std::uint32_t>(words_.size())))
    words_.Add(word);
}

std::unique_ptr<TWordList> TWordList::CreateFromFile(const std::filesystem::path& fileName) {
  auto list = std::make_unique<TWordList>();
  list->fileName_ = fileName;
  TReadFile file(fileName);
  std::error_code ignored;
  std::uintmax_t fileBytes = std::filesystem::file_size(fileName, ignored);
  if (fileBytes == static_cast<std::uintmax_t>(-1)) fileBytes = 0;
  detail::WordStore& words = list->words_;
  {
    // Room for as many words as the file could plausibly hold, up to a limit: the arrays
    // then rarely grow, and a large one grows without moving its bytes where the system can
    // remap pages. What stays unused is never touched (and is given back at the end).
    words.Reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(fileBytes / 8 + 16, 1u << 21)),
                  static_cast<std::size_t>(std::min<std::uintmax_t>(fileBytes + 16, 1u << 24)));
    list->index_ = std::make_unique<WordIndex>(words);
  }
  WordIndex& index = *list->index_;
  // Each time the bytes read reach the next checkpoint (256 KiB, then each time twice as
  // many), a file that has given a new word every few bytes so far (a word list, a
  // dictionary) is likely to go on so: the index is then grown at once to its size for as
  // many words as that rate gives the whole file, instead of doubling step by step (which
  // zeroes and fills every size on the way). The guess is capped at kPresizeFactor times the
  // words there are, so that a file that only starts as a word list is not given a large,
  // mostly empty index; a text, whose words repeat, keeps an index of the size its words
  // need.
  constexpr std::uintmax_t kDenseBytesPerWord = 16;
  constexpr std::size_t kPresizeFactor = 16;
  std::uintmax_t readSoFar = 0;
  std::uintmax_t checkpoint = 1 << 18;

  // A word inside a chunk is folded in place in the buffer and looked up there, without a
  // copy; a word that reaches the end of a chunk may go on in the next one, so it is carried
  // in `carry` (folded) until a byte that belongs to no word, or the end of the stream, ends it.
  std::unique_ptr<std::uint64_t[]> recentShort(new std::uint64_t[kRecentShort]());
  std::unique_ptr<Recent[]> recentMedium(new Recent[kRecentMedium]());
  Lookups lookups{index, words};
  Collector take{recentShort.get(), recentMedium.get(), lookups.batch.data(), 0, &lookups};
  std::string carry;
  auto takeCarry = [&] {
    if (carry.size() >= kMinWordSize) list->AddHashed(carry, KeyOf(carry).hash);
    carry.clear();
  };

  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkSize + kPadding]);
  unsigned char* const data = buffer.get();
  while (std::size_t got = file.Read(reinterpret_cast<char*>(data), kChunkSize)) {
    readSoFar += got;
    std::size_t begin = 0;
    if (!carry.empty()) {
      for (unsigned char f; begin < got && (f = kWordByte[data[begin]]) != 0; ++begin)
        carry.push_back(static_cast<char>(f));
      if (begin == got) continue;
      takeCarry();
    }
    std::size_t end = got;
    while (end > begin && kWordByte[data[end - 1]] != 0) --end;
    for (std::size_t i = end; i < got; ++i) carry.push_back(static_cast<char>(kWordByte[data[i]]));
    std::memset(data + end, 0, kPadding);
    scan::ScanWords(data + begin, end - begin, take);
    lookups.Flush(take.batched);
    take.batched = 0;
    if (readSoFar >= checkpoint) {
      checkpoint = readSoFar * 2;
      if (words.size() * kDenseBytesPerWord >= readSoFar && fileBytes > readSoFar) {
        const double rate = static_cast<double>(words.size()) / static_cast<double>(readSoFar);
        const double guess = std::min(rate * static_cast<double>(fileBytes),
                                      static_cast<double>(words.size() * kPresizeFactor));
        index.Reserve(words, static_cast<std::size_t>(guess));
      }
    }
  }
  takeCarry();
  file.Close();
  words.ShrinkIfSparse();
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
  words_.Erase(static_cast<std::size_t>(index));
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
    index_.reset();
    return;
  }
  if (words_.empty() || other.words_.empty()) return;

  // Removing the words of `other` one at a time removes, for every distinct word, its first
  // k slots here, where k is how often `other` holds it; removals of different words do not
  // affect each other. So one pass with a count per distinct word gives the same list.
  const detail::WordStore& theirs = other.words_;
  const WordIndex& index = other.CurrentIndex();
  std::vector<std::uint32_t> pending;
  if (index.AllDistinct(theirs.size())) {
    pending.assign(theirs.size(), 1);  // a list read from a file: every word once
  } else {
    pending.assign(theirs.size(), 0);
    for (std::size_t i = 0; i < theirs.size(); ++i)
      ++pending[index.Find(theirs, theirs[i], KeyOf(theirs[i]))];
  }

  // The lookups go in batches: the keys of a batch first, with a hint to fetch their slots,
  // so that the memory of a large table is waited for once per batch, not once per word.
  constexpr std::size_t kBatch = 16;
  std::array<detail::Key, kBatch> keys;
  const std::size_t count = words_.size();
  std::vector<unsigned char> keep(count, 1);
  std::size_t removed = 0;
  for (std::size_t base = 0; base < count; base += kBatch) {
    const std::size_t n = std::min(kBatch, count - base);
    for (std::size_t j = 0; j < n; ++j) {
      keys[j] = KeyOf(words_[base + j]);
      index.PrefetchSlot(keys[j]);
    }
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = base + j;
      std::uint32_t pos = index.Find(theirs, words_[i], keys[j]);
      if (pos != WordIndex::kNone && pending[pos] > 0) {
        --pending[pos];
        keep[i] = 0;
        ++removed;
      }
    }
  }
  if (removed == 0) return;
  words_.KeepIf([&](std::size_t i) { return keep[i] != 0; });
  index_.reset();
}

void TWordList::FillCheckList(TResultList& list) const { list.ReplaceEntries(Words()); }

void TWordList::AppendToFile(const std::filesystem::path& fileName) const {
  TAppendFile file(fileName);
  // Room for all of it first, so that a disk too full for the whole append is reported
  // before a word is written, rather than after a word cut in two.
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
