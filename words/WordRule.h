// SPDX-License-Identifier: MIT
// The word rule, in one place: a word is a maximal run of word bytes (the ASCII letters and
// the apostrophe), folded to lower case, and at least kMinWordSize bytes long. Every other
// byte ends a word. The byte-class table below is the rule's source; the block scan in
// WordScan.h computes the same classes many bytes at a time and is tested against it.
#pragma once

#include <array>
#include <cstddef>

namespace velmora {

// Runs of word bytes shorter than this are no words (a lone letter or apostrophe).
inline constexpr std::size_t kMinWordSize = 2;

// The byte-class table: for every byte that belongs to a word, its folded form (upper case to
// lower case, the others unchanged); 0 for every byte that ends a word.
inline constexpr std::array<unsigned char, 256> kWordByte = [] {
  std::array<unsigned char, 256> fold{};
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  fold['\''] = '\'';
  return fold;
}();

// The end mark: a text ends just before its first byte 26 (Ctrl+Z, an old end-of-file mark);
// nothing after it is read, now or later.
inline constexpr char kEndMark = 26;

constexpr bool IsWordByte(unsigned char c) { return kWordByte[c] != 0; }

}  // namespace velmora
