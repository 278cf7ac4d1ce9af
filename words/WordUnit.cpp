#include "WordUnit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "FileError.h"
#include "TextFile.h"

namespace velmora {

namespace {

// The folded byte of every byte that belongs to a word (letters, apostrophe); 0 for the
// bytes that end one.
constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> fold{};
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  fold['\''] = '\'';
  return fold;
}();

constexpr std::size_t kChunkSize = 1 << 20;

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
#else
  std::uint64_t r = (a ^ (a >> 32)) * b;
  return r ^ (r >> 29);
#endif
}

std::uint64_t HashWord(std::string_view word) {
  const char* p = word.data();
  std::size_t n = word.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    h = Mix(h ^ v, 0xBF58476D1CE4E5B9ull);
    p += 8;
    n -= 8;
  }
  std::uint64_t v = 0;
  std::memcpy(&v, p, n);
  return Mix(h ^ v, 0x94D049BB133111EBull);
}

}  // namespace

// An open-addressing table from a word to the position of its first slot in Words().
// It holds positions, not strings, so it costs 8 bytes a slot and never copies a word. A
// slot keeps 32 bits of the word's hash: they give the probe start (the table never has
// more than 2^32 slots) and, beyond the bits the start uses, a quick test before comparing.
class TWordList::Index {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  explicit Index(const std::vector<std::string>& words) {
    std::size_t size = 16;
    while (size < words.size() * 2) size *= 2;
    Resize(size);
    for (std::size_t i = 0; i < words.size(); ++i) {
      std::uint64_t hash = HashWord(words[i]);
      if (Find(words, words[i], hash) == kNone) Insert(static_cast<std::uint32_t>(i), hash);
    }
  }

  // The first position of `word`, or kNone.
  std::uint32_t Find(const std::vector<std::string>& words, std::string_view word,
                     std::uint64_t hash) const {
    const std::uint32_t tag = Tag(hash);
    for (std::size_t i = tag & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.pos == kNone) return kNone;
      if (slot.tag == tag && words[slot.pos] == word) return slot.pos;
    }
  }

  // Records `pos` for a word that is not in the table yet.
  void Insert(std::uint32_t pos, std::uint64_t hash) {
    if ((used_ + 1) * 2 > slots_.size()) {
      std::vector<Slot> old = std::move(slots_);
      Resize(old.size() * 2);
      for (const Slot& slot : old)
        if (slot.pos != kNone) Place(slot);
    }
    Place(Slot{Tag(hash), pos});
    ++used_;
  }

 private:
  struct Slot {
    std::uint32_t tag;
    std::uint32_t pos;
  };

  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  void Resize(std::size_t size) {
    slots_.assign(size, Slot{0, kNone});
    mask_ = size - 1;
  }

  void Place(Slot slot) {
    std::size_t i = slot.tag & mask_;
    while (slots_[i].pos != kNone) i = (i + 1) & mask_;
    slots_[i] = slot;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

TWordList::TWordList() = default;
TWordList::~TWordList() = default;

TWordList::Index& TWordList::CurrentIndex() const {
  if (!index_) index_ = std::make_unique<Index>(words_);
  return *index_;
}

bool TWordList::Contains(std::string_view word) const {
  if (words_.empty()) return false;
  return CurrentIndex().Find(words_, word, HashWord(word)) != Index::kNone;
}

void TWordList::Add(std::string word) {
  std::uint64_t hash = HashWord(word);
  if (index_ && index_->Find(words_, word, hash) == Index::kNone)
    index_->Insert(static_cast<std::uint32_t>(words_.size()), hash);
  words_.push_back(std::move(word));
}

void TWordList::AddHashed(std::string_view word, std::uint64_t hash) {
  Index& index = CurrentIndex();
  if (index.Find(words_, word, hash) != Index::kNone) return;
  index.Insert(static_cast<std::uint32_t>(words_.size()), hash);
  words_.emplace_back(word);
}

std::unique_ptr<TWordList> TWordList::CreateFromFile(const std::filesystem::path& fileName) {
  auto list = std::make_unique<TWordList>();
  list->fileName_ = fileName;
  TReadFile file(fileName);

  // A word is taken when a byte that belongs to no word ends it, or at the end of the stream.
  // Bytes are folded in place in the buffer, so a word that lies inside one chunk is looked
  // up without a copy; only a word that runs across a chunk boundary is carried in `carry`.
  auto take = [&list](std::string_view word) {
    if (word.size() > 1) list->AddHashed(word, HashWord(word));
  };
  std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  std::string carry;
  while (std::size_t got = file.Read(buffer.get(), kChunkSize)) {
    auto* p = reinterpret_cast<unsigned char*>(buffer.get());
    auto* const end = p + got;
    if (!carry.empty()) {
      for (unsigned char f; p < end && (f = kFold[*p]) != 0; ++p) carry.push_back(static_cast<char>(f));
      if (p == end) continue;
      take(carry);
      carry.clear();
    }
    while (p < end) {
      while (p < end && kFold[*p] == 0) ++p;
      unsigned char* start = p;
      for (unsigned char f; p < end && (f = kFold[*p]) != 0; ++p) *p = f;
      std::string_view word(reinterpret_cast<char*>(start), static_cast<std::size_t>(p - start));
      if (p == end) {
        carry.assign(word);
        break;
      }
      take(word);
    }
  }
  take(carry);
  file.Close();
  return list;
}

std::unique_ptr<TWordList> TWordList::CreateFromChecked(const TResultList& list) {
  auto words = std::make_unique<TWordList>();
  const int count = list.EntryCount();
  words->words_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    words->words_.push_back(list.EntryChecked(i) ? list.EntryText(i) : std::string());
  return words;
}

void TWordList::DeleteAt(int index) {
  words_.erase(words_.begin() + index);
  index_.reset();
}

void TWordList::Remove(std::string_view word) {
  if (words_.empty()) return;
  std::uint32_t pos = CurrentIndex().Find(words_, word, HashWord(word));
  if (pos != Index::kNone) DeleteAt(static_cast<int>(pos));
}

void TWordList::Subtract(const TWordList& other) {
  if (&other == this) {
    // Removing each word of a list from itself, one by one, leaves nothing.
    words_.clear();
    index_.reset();
    return;
  }
  if (words_.empty() || other.words_.empty()) return;

  // Removing the words of `other` one at a time removes, for every distinct word, its first
  // k slots here, where k is how often `other` holds it; removals of different words do not
  // affect each other. So one pass with a count per distinct word gives the same list.
  const std::vector<std::string>& theirs = other.words_;
  const Index& index = other.CurrentIndex();
  std::vector<std::uint32_t> pending(theirs.size(), 0);
  for (const std::string& word : theirs) ++pending[index.Find(theirs, word, HashWord(word))];

  std::size_t kept = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    std::uint32_t pos = index.Find(theirs, words_[i], HashWord(words_[i]));
    if (pos != Index::kNone && pending[pos] > 0) {
      --pending[pos];
      continue;
    }
    if (kept != i) words_[kept] = std::move(words_[i]);
    ++kept;
  }
  if (kept == words_.size()) return;
  words_.resize(kept);
  index_.reset();
}

void TWordList::FillCheckList(TResultList& list) const { list.ReplaceEntries(words_); }

void TWordList::AppendToFile(const std::filesystem::path& fileName) const {
  TAppendFile file(fileName);
  // Slots are written in batches; each is a space followed by the slot's bytes.
  constexpr std::size_t kBatch = 1 << 16;
  std::string batch;
  batch.reserve(kBatch + 64);
  for (const std::string& word : words_) {
    batch += ' ';
    batch += word;
    if (batch.size() >= kBatch) {
      file.Write(batch.data(), batch.size());
      batch.clear();
    }
  }
  if (!batch.empty()) file.Write(batch.data(), batch.size());
  file.Close();
}

}  // namespace velmora
