// SPDX-License-Identifier: MIT
// Arbitrary bytes as a file's content: the list read from it must equal the plain model of
// the word rules, and must hold the invariants of a list read from a file, checked here on
// their own from a second, independent tokenisation of the text. Read with occurrences, it
// must hold the same words, each with the model's count and first offset.
//
// Input: one control byte, then the content. A control byte below 192 takes the content as
// the whole file. Otherwise the content is put just before and across a block boundary
// (4 KiB, 64 KiB or 1 MiB, the sizes a reader is likely to read in) behind a run of blanks,
// so that words split by a boundary are checked too; the second byte says how far before the
// boundary the content starts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "FileError.h"
#include "ScratchFile.h"
#include "WordUnit.h"
#include "support/ReferenceWords.h"

namespace {

using velmora::fuzz::Finding;

constexpr std::string_view kWordBytes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'";

void CheckInvariants(std::string_view text, const velmora::TWordList& list) {
  const auto& words = list.Words();
  if (list.Count() != static_cast<int>(words.size())) Finding("Count differs from the slots");

  std::unordered_set<std::string_view> seen;
  for (const std::string& w : words) {
    if (w.size() < 2) Finding("a word shorter than two bytes: '" + w + "'");
    for (unsigned char c : w)
      if (!((c >= 'a' && c <= 'z') || c == '\'')) Finding("a byte outside a-z and ': '" + w + "'");
    if (!seen.insert(w).second) Finding("a word twice: '" + w + "'");
    if (!list.Contains(w)) Finding("Contains misses a stored word: '" + w + "'");
  }

  // The tokens of the text up to its first byte 26, each with the position of its first
  // occurrence among the tokens.
  std::string_view read = text.substr(0, std::min(text.find('\x1a'), text.size()));
  std::array<bool, 256> isWordByte{};
  for (unsigned char c : kWordBytes) isWordByte[c] = true;
  auto wordByte = [&](char c) { return isWordByte[static_cast<unsigned char>(c)]; };
  std::map<std::string, std::size_t> first;
  std::size_t order = 0;
  for (auto at = read.begin(); (at = std::find_if(at, read.end(), wordByte)) != read.end();) {
    auto end = std::find_if_not(at, read.end(), wordByte);
    std::string token(at, end);
    for (char& c : token)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    first.emplace(std::move(token), order++);
    at = end;
  }

  // Every token of two bytes or more is in the list, nothing else is, and the list is in the
  // order of first occurrence.
  std::size_t expected = 0;
  for (const auto& [token, position] : first) {
    if (token.size() < 2) {
      if (list.Contains(token)) Finding("Contains finds a one-byte token: '" + token + "'");
      continue;
    }
    ++expected;
    if (!seen.count(token)) Finding("a word of the text is missing: '" + token + "'");
  }
  if (words.size() != expected) Finding("a word that is not in the text (or after a byte 26)");
  for (std::size_t i = 1; i < words.size(); ++i)
    if (first.at(words[i - 1]) >= first.at(words[i]))
      Finding("not in the order of first occurrence: '" + words[i - 1] + "' before '" + words[i] +
              "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmora::fuzz::ScratchFile file;
  if (size == 0) return 0;
  std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string text;
  if (data[0] >= 192 && !content.empty()) {
    constexpr std::size_t kBoundaries[] = {1 << 12, 1 << 16, 1 << 20};
    const std::size_t before = static_cast<unsigned char>(content[0]);
    content.remove_prefix(1);
    text.assign(kBoundaries[data[0] % 3] - before, ' ');
  }
  text.append(content);
  file.Write(text);

  std::unique_ptr<velmora::TWordList> list;
  try {
    list = velmora::TWordList::CreateFromFile(file.path());
  } catch (const velmora::FileError& e) {
    Finding(std::string("reading a plain file failed: ") + e.what());
  }
  if (list->FileName() != file.path()) Finding("FileName is not the path read");
  if (list->Words() != velmora::testing::ReferenceExtract(text))
    Finding("the list differs from the model of the word rules");
  CheckInvariants(text, *list);

  std::unique_ptr<velmora::TWordList> counted;
  try {
    counted = velmora::TWordList::CreateFromFile(file.path(), velmora::TWordList::kWithOccurrences);
  } catch (const velmora::FileError& e) {
    Finding(std::string("reading a plain file with occurrences failed: ") + e.what());
  }
  if (counted->Words() != list->Words()) Finding("the words differ when read with occurrences");
  const auto expected = velmora::testing::ReferenceOccurrences(text);
  const std::vector<velmora::TOccurrence> occurrences = counted->Occurrences();
  if (occurrences.size() != expected.size()) Finding("not one occurrence for each word");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const velmora::TOccurrence& got = occurrences[i];
    if (got.count != expected[i].count || got.first != expected[i].first)
      Finding("the count or first offset of '" + expected[i].word + "' differs from the model");
  }
  return 0;
}
