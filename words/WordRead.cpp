// SPDX-License-Identifier: MIT
#include "WordRead.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "TextFile.h"
#include "WordIndex.h"
#include "WordRule.h"
#include "WordScan.h"

namespace velmora::detail {

namespace {

// Room reserved for the words that `bytes` bytes of a file could plausibly give: a word and
// the byte that ends it take at least kBytesPerWordGuess bytes of a text, plus a few words for
// a tiny file; at most kMaxReservedWords words and kMaxReservedBytes of their bytes (with
// kCopyBlock more, for the last word copied 16 bytes at a time). A read reserves room for its
// first checkpoint's bytes, and for the whole file once the file reads like a word list (a
// text gives far fewer words than that, and its arrays grow as they fill). The arrays then
// rarely grow, and a large one grows without moving its bytes where the system can remap
// pages. What stays unused is never touched (and is given back at the end).
constexpr std::uintmax_t kBytesPerWordGuess = 8;
constexpr std::uintmax_t kSpareWords = 16;
constexpr std::uintmax_t kCopyBlock = 16;
constexpr std::uintmax_t kMaxReservedWords = std::uintmax_t{1} << 21;
constexpr std::uintmax_t kMaxReservedBytes = std::uintmax_t{1} << 24;

// The bytes read before the index may be given its size for the whole file at once (ReadWith).
// Up to there it starts with room for as many words as those bytes could give, rather than
// for none and doubling a dozen times: a table for 32,768 words takes 512 KiB.
constexpr std::uintmax_t kFirstCheckpoint = std::uintmax_t{1} << 18;

// Reserves that room in `words` (and `occurrences`, when counted) for `bytes` bytes of a file;
// returns the words it has room for.
std::size_t ReserveFor(std::uintmax_t bytes, WordStore& words, PodArray<TOccurrence>* occurrences) {
  const auto room = static_cast<std::size_t>(
      std::min(bytes / kBytesPerWordGuess + kSpareWords, kMaxReservedWords));
  words.Reserve(room, static_cast<std::size_t>(std::min(bytes + kCopyBlock, kMaxReservedBytes)));
  if (occurrences != nullptr) occurrences->Reserve(room);
  return room;
}

// Adds `word` to `words` and `index` unless it is there already; returns its position.
std::uint32_t AddWord(WordStore& words, WordIndex& index, std::string_view word) {
  const auto next = static_cast<std::uint32_t>(words.size());
  const std::uint32_t pos = index.Insert(words, word, KeyOf(word), next);
  if (pos == next) words.Add(word);
  return pos;
}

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

// Counts every occurrence of the words while CreateFromFile reads, and notes where each word
// occurs first. The extraction lets most words through its filters of recent words without a
// lookup; for each filter entry the counter keeps how many times it did so since the entry's
// word was last settled (a byte: a small table that stays in the fastest cache, so the
// filters' own entries are left as they are) and which word that is: its position, or, while
// its first sighting still waits in the batch, that batch entry (kPending), or none (kNoRef:
// a run of one byte, which is no word). An entry's times go to its word when another word
// takes the entry over, 256 at once each time its byte wraps round to 0, and at the end.
class OccurrenceCounter {
 public:
  static constexpr std::uint32_t kNoRef = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kPending = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kNoEntry = kNoRef;
  static constexpr std::size_t kMaxBatch = 64;

  // `entries`: the number of filter entries, short and medium ones together.
  OccurrenceCounter(PodArray<TOccurrence>& occurrences, std::size_t entries)
      : occurrences_(occurrences),
        times_(new std::uint8_t[entries]()),
        refs_(new std::uint32_t[entries]),
        entries_(static_cast<std::uint32_t>(entries)) {
    std::fill_n(refs_.get(), entries, kNoRef);
  }

  // The times of the filter entries, a byte each: a filter that lets a word through adds one to
  // its entry's byte, and calls Wrapped when the byte wraps round to 0 (one add and one branch
  // on its flags, kept in the scan loop).
  std::uint8_t* Times() { return times_.get(); }
  // The byte of filter entry `e` went from 255 to 0: 256 times for its word.
  VELMORA_NOINLINE void Wrapped(std::uint32_t e) { Credit(e, 256); }

  // A word was put into batch entry `j` and took over filter entry `e` (kNoEntry: a word
  // that no filter holds). What the entry counted for the word it held goes with the batch.
  void Batched(std::size_t j, std::uint32_t e) {
    Entry& entry = batch_[j];
    entry.filter = e;
    entry.times = 0;
    if (e == kNoEntry) {
      entry.takenTimes = 0;
      return;
    }
    entry.takenTimes = times_[e];
    if (entry.takenTimes != 0) {  // else the word it held needs nothing more
      entry.takenRef = refs_[e];
      times_[e] = 0;
    }
    refs_[e] = static_cast<std::uint32_t>(j) | kPending;
  }
  // A run of one byte took over filter entry `e`.
  VELMORA_NOINLINE void Dropped(std::uint32_t e) {
    if (e == kNoEntry) return;
    Settle(e);
    refs_[e] = kNoRef;
  }

  // Batch entry `j`, found at `offset`, was looked up: its word is at `pos` in the list.
  // The entries of a batch are looked up in their order.
  void Resolved(std::size_t j, std::uint32_t pos, std::uint64_t offset) {
    Entry& entry = batch_[j];
    entry.pos = pos;
    Count(pos, 1 + entry.times, offset);
    if (entry.takenTimes != 0 && entry.takenRef != kNoRef) {
      // A word in the list, or that of an earlier entry of this batch, counted already.
      const std::uint32_t taken =
          entry.takenRef & kPending ? batch_[entry.takenRef & ~kPending].pos : entry.takenRef;
      occurrences_[taken].count += entry.takenTimes;
    }
    const std::uint32_t e = entry.filter;
    if (e != kNoEntry && refs_[e] == (static_cast<std::uint32_t>(j) | kPending)) {
      if (pos < kPending) {
        refs_[e] = pos;
      } else {  // beyond what a reference holds: no longer counted through the filter
        Settle(e);
        refs_[e] = kNoRef;
      }
    }
  }

  // `times` occurrences of the word at `pos`, the first of them at `offset` when the word is
  // new (the last slot of the list).
  void Count(std::uint32_t pos, std::uint64_t times, std::uint64_t offset) {
    if (pos == occurrences_.size())
      occurrences_.PushBack({times, offset});
    else
      occurrences_[pos].count += times;
  }

  // After the last batch: the times still held for the filters' words.
  void Finish() {
    for (std::uint32_t e = 0; e < entries_; ++e) Settle(e);
  }

 private:
  struct Entry {
    std::uint32_t filter;  // the filter entry it took over, or kNoEntry
    std::uint32_t pos;
    std::uint64_t times;     // the times the filter let it through while it waited
    std::uint32_t takenRef;  // the word the filter entry held before, and its times
    std::uint32_t takenTimes;
  };

  // Hands the times of filter entry `e` to its word.
  VELMORA_NOINLINE void Settle(std::uint32_t e) {
    if (times_[e] != 0) Credit(e, times_[e]);
    times_[e] = 0;
  }
  // `times` more for the word of filter entry `e`, if it has one.
  void Credit(std::uint32_t e, std::uint32_t times) {
    const std::uint32_t ref = refs_[e];
    if (ref == kNoRef) return;
    if (ref & kPending)
      batch_[ref & ~kPending].times += times;
    else
      occurrences_[ref].count += times;
  }

  PodArray<TOccurrence>& occurrences_;
  std::unique_ptr<std::uint8_t[]> times_;
  std::unique_ptr<std::uint32_t[]> refs_;
  std::uint32_t entries_;
  std::array<Entry, kMaxBatch> batch_{};
};

// A word found in a chunk: its folded bytes in the read buffer.
struct Found {
  const char* start;
  std::size_t size;
};
constexpr std::size_t kBatch = 32;
static_assert(2 * kBatch <= OccurrenceCounter::kMaxBatch);

// The words of a chunk are looked up in batches, in their order, two batches in flight: the
// keys of a batch first, with a hint to fetch their slots, then the lookups of the batch
// before it, whose slots have had the time of a batch to arrive, so that the memory of the
// table (and of the words it points to) is waited for seldom rather than once per word. The
// two batches are the halves of `batch`, used in turn. With kCounting, each word looked up is
// counted, at its offset in the file: `chunkOffset` is where the chunk that starts at
// `chunkStart` begins; a word's batch entry for the counter is its place in `batch`.
template <bool kCounting>
struct Lookups {
  WordIndex& index;
  WordStore& words;
  OccurrenceCounter* counter;  // with kCounting
  const char* chunkStart = nullptr;
  std::uint64_t chunkOffset = 0;
  std::array<Found, 2 * kBatch> batch{};
  std::array<Key, 2 * kBatch> keys{};
  std::array<std::uint32_t, kBatch> candidate{};
  std::size_t waitingAt = 0;  // the half whose slots are being fetched, and its words
  std::size_t waiting = 0;
  // False while the file reads like a word list: its words are seldom in the list already,
  // and a look at their home slots ahead of the lookups would only cost its time.
  bool fetchCandidates = true;

  // Starts the lookups of the `count` words of the half at `at`, then adds the words of the
  // half started before that are not in the list yet. Kept out of line, so that the scan
  // loop that calls it keeps its state in registers.
  VELMORA_NOINLINE void Flush(std::size_t at, std::size_t count) {
    for (std::size_t j = at; j < at + count; ++j) {
      keys[j] = KeyOfPadded(batch[j].start, batch[j].size);
      index.PrefetchSlot(keys[j]);
    }
    Add(waitingAt, waiting);
    waitingAt = at;
    waiting = count;
  }
  // Adds the words of the half still waiting: before the words of the chunk go.
  void Drain() {
    Add(waitingAt, waiting);
    waiting = 0;
  }

 private:
  void Add(std::size_t at, std::size_t count) {
    // A word whose tag the index holds is compared with the bytes of the word there: where
    // to find them, and then the bytes, are fetched for the batch the same way (while the
    // file reads like a text, whose words are mostly found).
    std::size_t candidates = 0;
    for (std::size_t j = at; j < at + count && fetchCandidates; ++j) {
      const std::uint32_t pos = index.Candidate(keys[j]);
      if (pos == WordIndex::kNone) continue;
      words.PrefetchEnds(pos);
      candidate[candidates++] = pos;
    }
    for (std::size_t j = 0; j < candidates; ++j) words.PrefetchBytes(candidate[j]);
    for (std::size_t j = at; j < at + count; ++j) {
      const std::string_view word(batch[j].start, batch[j].size);
      const auto next = static_cast<std::uint32_t>(words.size());
      const std::uint32_t pos = index.Insert(words, word, keys[j], next);
      if (pos == next) words.AddPadded(word);
      if constexpr (kCounting)
        counter->Resolved(j, pos,
                          chunkOffset + static_cast<std::uint64_t>(batch[j].start - chunkStart));
    }
  }
};

// Most words of a text are words seen a moment ago. Two small direct-mapped tables of the
// words seen last, one of words of up to 8 bytes and one of words of 9 to 16, let them
// through without a key or a look at the index: a word found there has been taken before,
// so it is in the list already or waits in the batch. An entry is the word's bytes,
// zero-padded (all zero for none: a word is never all zero bytes). A run of one byte may
// land there too; it is dropped either way.
//
// With kCounting, every word the filters let through is counted for the word of its entry,
// and every other one is counted when it is looked up.
//
// The filters take 512 KiB and 256 KiB: in the second-level cache of a current processor
// beside the hot part of the index, and large enough that the words of a text of tens of
// thousands of distinct words seldom push each other out.
struct Recent {
  std::uint64_t first, second;
};
template <bool kCounting>
struct Collector {
  static constexpr int kShortBits = 16;   // 512 KiB
  static constexpr int kMediumBits = 14;  // 256 KiB
  static constexpr std::size_t kShort = std::size_t{1} << kShortBits;
  static constexpr std::size_t kMedium = std::size_t{1} << kMediumBits;

  // What the block scan hands every run of word bytes to: the recent-word filter, then the
  // batch. A plain value (pointers and a count) that the scan loop keeps in registers.
  std::uint64_t* recentShort;  // kShort entries
  Recent* recentMedium;        // kMedium entries
  Found* batch;                // the half of the lookups' batch being filled
  std::size_t batched;
  std::size_t half;  // where that half starts in the lookups' batch
  Lookups<kCounting>* lookups;
  OccurrenceCounter* counter;  // with kCounting: filter entries 0..kShort-1 short, then medium
  std::uint8_t* times;         // with kCounting: counter->Times()
  // False while the file reads like a word list, whose words seldom repeat. The filters
  // would let few words through then, and only cost their lookup (and with kCounting the
  // counter's bookkeeping) on every word; each word is looked up instead.
  bool filtering = true;

  // The block scan takes the collector itself or Unfiltered, a loop of its own for each: the
  // choice is made once per chunk, not for every word.
  struct Unfiltered {
    Collector& collector;
    void operator()(const unsigned char* start, std::size_t size) {
      collector.TakeUnfiltered(start, size);
    }
  };

  void TakeUnfiltered(const unsigned char* start, std::size_t size) {
    if (size < kMinWordSize) return;  // a shorter run is no word
    if constexpr (kCounting) counter->Batched(half + batched, OccurrenceCounter::kNoEntry);
    batch[batched++] = Found{reinterpret_cast<const char*>(start), size};
    if (batched == kBatch) Flush();
  }

  void operator()(const unsigned char* start, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(start);
    std::uint64_t first;
    std::memcpy(&first, p, 8);  // the run is followed by readable bytes (the padding)
    [[maybe_unused]] std::uint32_t filter = OccurrenceCounter::kNoEntry;  // the entry it takes
    if (size <= 8) {
      first &= kLeadingBytes[size];
      const auto e =
          static_cast<std::uint32_t>((first * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits));
      std::uint64_t& seen = recentShort[e];
      if (seen == first) {
        if constexpr (kCounting) Again(e);
        return;
      }
      seen = first;
      filter = e;
    } else if (size <= 16) {
      const std::uint64_t second = LoadPadded(p + 8, size - 8);
      const auto e = static_cast<std::uint32_t>(
          ((first ^ (second * 0xE7037ED1A0B428DBull)) * 0x9E3779B97F4A7C15ull) >>
          (64 - kMediumBits));
      Recent& seen = recentMedium[e];
      if (seen.first == first && seen.second == second) {
        if constexpr (kCounting) Again(static_cast<std::uint32_t>(kShort) + e);
        return;
      }
      seen = Recent{first, second};
      filter = static_cast<std::uint32_t>(kShort) + e;
    }
    if constexpr (kCounting) {
      if (size >= kMinWordSize)
        counter->Batched(half + batched, filter);
      else
        counter->Dropped(filter);
    }
    batch[batched] = Found{p, size};
    batched += size >= kMinWordSize;  // a shorter run is no word
    if (batched == kBatch) Flush();
  }

  // A filter let a word through: one more time for the word of filter entry `e`.
  void Again(std::uint32_t e) {
    if (++times[e] == 0) counter->Wrapped(e);
  }

  // Hands the words batched to the lookups and goes on in the other half.
  void Flush() {
    lookups->Flush(half, batched);
    half ^= kBatch;
    batch = lookups->batch.data() + half;
    batched = 0;
  }
};

// The words of `file` into `words` and `index`; with kCounting, their occurrences too.
template <bool kCounting>
void ReadWith(TReadFile& file, std::uintmax_t fileBytes, WordStore& words, WordIndex& index,
              PodArray<TOccurrence>* occurrences) {
  // Each time the bytes read reach the next checkpoint (256 KiB, then each time twice as
  // many), a file that has given a new word every few bytes so far (a word list, a
  // dictionary) is likely to go on so: the index is then grown at once to its size for as
  // many words as that rate gives the whole file, instead of doubling step by step (which
  // zeroes and fills every size on the way). The guess is capped at kPresizeFactor times the
  // words there are, so that a file that only starts as a word list is not given a large,
  // mostly empty index; a text, whose words repeat, keeps an index of the size its words
  // need. A guess of up to kSmallIndexWords is taken as it is (an index of at most 16 MB): a
  // file of a million words would otherwise grow its index once more at the next checkpoint,
  // going through every slot of a table for three quarters of a million words to move the
  // sixty thousand it then holds (reading such a file takes 5-6% less time without).
  constexpr std::uintmax_t kDenseBytesPerWord = 16;
  constexpr std::size_t kPresizeFactor = 16;
  constexpr std::size_t kSmallIndexWords = std::size_t{1} << 20;
  std::uintmax_t readSoFar = 0;
  std::uintmax_t checkpoint = kFirstCheckpoint;

  // A word inside a chunk is folded in place in the buffer and looked up there, without a
  // copy; a word that reaches the end of a chunk may go on in the next one, so it is carried
  // in `carry` (folded) until a byte that belongs to no word, or the end of the stream, ends it.
  using Take = Collector<kCounting>;
  // Blocks of zeroed memory from the system, whose pages are handed out as the filters
  // fill rather than cleared up front; a file that reaches the first checkpoint fills them
  // all over before it, so their pages are asked for at once then.
  PodArray<std::uint64_t> recentShort(Take::kShort);
  PodArray<Recent> recentMedium(Take::kMedium);
  if (fileBytes >= checkpoint) {
    recentShort.Populate();
    recentMedium.Populate();
  }
  std::unique_ptr<OccurrenceCounter> counter;
  if constexpr (kCounting)
    counter = std::make_unique<OccurrenceCounter>(*occurrences, Take::kShort + Take::kMedium);
  Lookups<kCounting> lookups{index, words, counter.get()};
  Take take{recentShort.data(),
            recentMedium.data(),
            lookups.batch.data(),
            0,
            0,
            &lookups,
            counter.get(),
            counter ? counter->Times() : nullptr};
  std::string carry;
  std::uint64_t carryOffset = 0;  // where the carried word begins in the file
  auto takeCarry = [&] {
    if (carry.size() >= kMinWordSize) {
      [[maybe_unused]] const std::uint32_t pos = AddWord(words, index, carry);
      if constexpr (kCounting) counter->Count(pos, 1, carryOffset);
    }
    carry.clear();
  };

  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkSize + kPadding]);
  unsigned char* const data = buffer.get();
  lookups.chunkStart = reinterpret_cast<const char*>(data);
  while (std::size_t got = file.Read(reinterpret_cast<char*>(data), kChunkSize)) {
    lookups.chunkOffset = readSoFar;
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
    carryOffset = lookups.chunkOffset + end;
    for (std::size_t i = end; i < got; ++i) carry.push_back(static_cast<char>(kWordByte[data[i]]));
    std::memset(data + end, 0, kPadding);
    if (take.filtering) {
      scan::ScanWords(data + begin, end - begin, take);
    } else {
      typename Take::Unfiltered unfiltered{take};
      scan::ScanWords(data + begin, end - begin, unfiltered);
    }
    take.Flush();
    lookups.Drain();
    if (readSoFar >= checkpoint) {
      checkpoint = readSoFar * 2;
      if (words.size() * kDenseBytesPerWord >= readSoFar && fileBytes > readSoFar) {
        const double rate = static_cast<double>(words.size()) / static_cast<double>(readSoFar);
        const double guess = std::min(
            rate * static_cast<double>(fileBytes),
            static_cast<double>(std::max(words.size() * kPresizeFactor, kSmallIndexWords)));
        index.Reserve(words, static_cast<std::size_t>(guess));
        ReserveFor(fileBytes, words, occurrences);
      }
      // The filters go off while the file gives a new word every few bytes, and on again
      // when it stops doing so. With kCounting, the counts held for their entries are settled
      // first; the filters are emptied, so that every word seen next is looked up until it is
      // held there again. The batch is empty here.
      const bool filter = words.size() * kDenseBytesPerWord < readSoFar;
      if (filter != take.filtering) {
        if constexpr (kCounting) counter->Finish();
        std::fill_n(recentShort.data(), Take::kShort, std::uint64_t{0});
        std::fill_n(recentMedium.data(), Take::kMedium, Recent{0, 0});
        take.filtering = filter;
        lookups.fetchCandidates = filter;
      }
    }
  }
  takeCarry();
  if constexpr (kCounting) counter->Finish();
}

}  // namespace

std::unique_ptr<WordIndex> ReadWords(TReadFile& file, std::uintmax_t fileBytes, WordStore& words,
                                     PodArray<TOccurrence>* occurrences) {
  const std::size_t room = ReserveFor(std::min(fileBytes, kFirstCheckpoint), words, occurrences);
  auto index = std::make_unique<WordIndex>(
      words, std::min(room, static_cast<std::size_t>(kFirstCheckpoint / kBytesPerWordGuess)));
  if (occurrences != nullptr)
    ReadWith<true>(file, fileBytes, words, *index, occurrences);
  else
    ReadWith<false>(file, fileBytes, words, *index, nullptr);
  return index;
}

}  // namespace velmora::detail
