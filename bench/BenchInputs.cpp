// SPDX-License-Identifier: MIT
#include "BenchInputs.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

namespace velmora::bench {

namespace {

// The most frequent English words first, so that the head of the Zipf curve reads right.
const char* const kCommon[] = {
    "the",   "of",   "and",   "to",    "a",     "in",   "is",   "it",    "you",  "that",
    "he",    "was",  "for",   "on",    "are",   "with", "as",   "I",     "his",  "they",
    "be",    "at",   "one",   "have",  "this",  "from", "or",   "had",   "by",   "not",
    "word",  "but",  "what",  "some",  "we",    "can",  "out",  "other", "were", "all",
    "there", "when", "up",    "use",   "your",  "how",  "said", "an",    "each", "she",
    "which", "do",   "their", "time",  "if",    "will", "way",  "about", "many", "then",
    "don't", "it's", "them",  "would", "write", "like", "so",   "these", "her",  "long",
};

}  // namespace

// Draws words letter by letter and drops repeats, so the loop runs until exactly `count` distinct
// words are kept.
std::vector<std::string> DistinctWords(std::size_t count, std::uint64_t seed) {
  TRandom random(seed);
  std::vector<std::string> words;
  words.reserve(count);
  std::unordered_set<std::string> seen;
  seen.reserve(count * 2);
  // Word lengths roughly as in an English dictionary: most between 5 and 11 letters.
  static const int kLengths[] = {2, 3, 4, 4, 5, 5,  6,  6,  6,  7,  7, 7,
                                 8, 8, 8, 9, 9, 10, 10, 11, 12, 13, 14};
  // The twelve letters after the z are there a second time, so each is twice as likely: e has 2
  // chances in 38, z has 1.
  static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqzetaoinshrdlu";
  while (words.size() < count) {
    int length = kLengths[random.Below(sizeof kLengths / sizeof kLengths[0])];
    std::string word;
    for (int i = 0; i < length; ++i) word += kLetters[random.Below(sizeof kLetters - 1)];
    // The apostrophe goes before the last letter, as in "don't"; words of up to 3 letters skip
    // this draw altogether.
    if (length > 3 && random.Below(40) == 0) word[static_cast<std::size_t>(length) - 2] = '\'';
    if (seen.insert(word).second) words.push_back(std::move(word));
  }
  return words;
}

std::string EnglishLikeText(std::size_t bytes, std::uint64_t seed) {
  // The rest of the vocabulary: shorter words first, so that the frequent words are short
  // ones, as in English.
  std::vector<std::string> rest = DistinctWords(60000, seed ^ 0x5EED);
  // Stable, so words of equal length keep their drawn order and the text does not depend on the
  // library's sort.
  std::stable_sort(rest.begin(), rest.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  std::vector<std::string> vocabulary(std::begin(kCommon), std::end(kCommon));
  for (std::string& word : rest) vocabulary.push_back(std::move(word));
  const double logSize = std::log(static_cast<double>(vocabulary.size()) + 1.0);

  TRandom random(seed);
  std::string text;
  // The last step overshoots by at most 20 bytes (a 14-letter word, " 19" with two digits, CR LF),
  // so the string never reallocates.
  text.reserve(bytes + 64);
  std::size_t lineStart = 0;
  bool capital = true;
  while (text.size() < bytes) {
    // Rank r with probability about proportional to 1 / (r + 1).
    double u = static_cast<double>(random.Next() >> 11) * (1.0 / 9007199254740992.0);
    // With N words, exp(u * log(N + 1)) runs from 1 up to N + 1, so rank r gets log((r + 2) / (r +
    // 1)) / log(N + 1): about 6.3% for "the" at N = 60070.
    std::size_t rank = static_cast<std::size_t>(std::exp(u * logSize)) - 1;
    // Rounding in exp can reach N + 1 when u is close to 1.
    if (rank >= vocabulary.size()) rank = vocabulary.size() - 1;
    const std::string& word = vocabulary[rank];

    std::size_t at = text.size();
    text += word;
    if (capital && text[at] >= 'a' && text[at] <= 'z') text[at] = static_cast<char>(text[at] - 32);
    capital = false;
    if (random.Below(300) == 0) {
      for (std::size_t i = at; i < text.size(); ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
    }

    std::uint32_t mark = random.Below(100);
    if (mark < 6) {
      text += '.';
      capital = true;
    } else if (mark < 12) {
      text += ',';
    } else if (mark < 13) {
      text += " 19";
      text += static_cast<char>('0' + random.Below(10));
      text += static_cast<char>('0' + random.Below(10));
    } else if (mark < 14) {
      text += " -";
    }
    // Checked only after a whole word and its mark, so each full line has at least 71 bytes before
    // its ending.
    if (text.size() - lineStart > 70) {
      text += random.Below(4) == 0 ? "\r\n" : "\n";
      lineStart = text.size();
    } else {
      text += ' ';
    }
  }
  // Cuts the overshoot to exactly `bytes`, possibly inside a word or between CR and LF.
  text.resize(bytes);
  return text;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a write that fails only then, as
  // well as a failed open.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace velmora::bench
