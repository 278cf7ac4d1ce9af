// SPDX-License-Identifier: MIT
// The block scan: the word bytes of a buffer found and folded 64 bytes at a time, and the
// runs of them (the words) handed on in order. Internal to the word lists; the byte classes
// it computes are those of kWordByte (WordRule.h), which the tests check for every byte value
// at every position of a block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "WordRule.h"

// SSE2 classifies and folds 16 bytes at a time where the compiler offers it (every x86-64
// compiler; 32-bit x86 with -msse2 or /arch:SSE2); elsewhere a plain loop does the same.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELMORA_WORDS_SSE2 1
#endif
// AVX2 does 32 bytes at a time on the processors that have it; gcc and clang compile it into
// functions of their own, which run only after a check of the processor at run time. Those
// functions also take the bit instructions (BMI1 and BMI2) that the processors with AVX2 have:
// a count of trailing zeros that is defined for 0 and the clearing of the lowest set bit each
// spare an instruction or a branch for every word (a seventh of all the instructions on text).
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_WORDS_AVX2 1
#define VELMORA_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2")))
#endif

namespace velmora::scan {

// Folds the 64 bytes at p in place and returns one bit per byte, bit i set when byte i
// belongs to a word. One byte at a time, from the table.
inline std::uint64_t FoldBlockPortable(unsigned char* p) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    const unsigned char f = kWordByte[p[i]];
    if (f != 0) {
      p[i] = f;
      mask |= std::uint64_t{1} << i;
    }
  }
  return mask;
}

#ifdef VELMORA_WORDS_SSE2
// The same, 16 bytes at a time: a letter is a byte with (byte | 0x20) - 'a' below 26
// (unsigned), the apostrophe is compared for; letters get the case bit set.
inline std::uint64_t FoldBlockSse2(unsigned char* p) {
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i lowerA = _mm_set1_epi8('a');
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i letters = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i apostrophe = _mm_set1_epi8('\'');
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    auto* at = reinterpret_cast<__m128i*>(p + 16 * k);
    const __m128i v = _mm_loadu_si128(at);
    // SSE2 compares signed, so both sides of the unsigned comparison move by 0x80.
    const __m128i offset = _mm_sub_epi8(_mm_or_si128(v, caseBit), lowerA);
    const __m128i letter = _mm_cmplt_epi8(_mm_xor_si128(offset, flip), letters);
    const __m128i inWord = _mm_or_si128(letter, _mm_cmpeq_epi8(v, apostrophe));
    _mm_storeu_si128(at, _mm_or_si128(v, _mm_and_si128(letter, caseBit)));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(inWord)))
            << (16 * k);
  }
  return mask;
}
#endif

#ifdef VELMORA_WORDS_AVX2
// The same, 32 bytes at a time. Only where HasAvx2().
VELMORA_TARGET_AVX2 inline std::uint64_t FoldBlockAvx2(unsigned char* p) {
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i lowerA = _mm256_set1_epi8('a');
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i letters = _mm256_set1_epi8(static_cast<char>(0x80 + 26));
  const __m256i apostrophe = _mm256_set1_epi8('\'');
  std::uint64_t mask = 0;
  for (int k = 0; k < 2; ++k) {
    auto* at = reinterpret_cast<__m256i*>(p + 32 * k);
    const __m256i v = _mm256_loadu_si256(at);
    const __m256i offset = _mm256_sub_epi8(_mm256_or_si256(v, caseBit), lowerA);
    const __m256i letter = _mm256_cmpgt_epi8(letters, _mm256_xor_si256(offset, flip));
    const __m256i inWord = _mm256_or_si256(letter, _mm256_cmpeq_epi8(v, apostrophe));
    _mm256_storeu_si256(at, _mm256_or_si256(v, _mm256_and_si256(letter, caseBit)));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(inWord)))
            << (32 * k);
  }
  return mask;
}

// True when the processor (and the system) run AVX2 code, with BMI1 and BMI2.
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2");
  return has;
}
#endif

// The widest block fold that every processor of the build's kind has.
inline std::uint64_t FoldBlock(unsigned char* p) {
#ifdef VELMORA_WORDS_SSE2
  return FoldBlockSse2(p);
#else
  return FoldBlockPortable(p);
#endif
}

// Calls take(start, size) for every run of word bytes in p[0, n), in order, after folding it
// in place; runs of any size, the short ones too. p[n - 1] must end any run (n == 0, or a
// byte outside words), and 64 bytes after p + n must be readable and zero.
//
// A block of 64 bytes gives two masks: the first byte of every run, and the first byte after
// every run (which for a run that goes on from the block before is in this block, and for one
// that goes on into the next block is in a later one). Run k of the file starts at start k
// and ends before stop k, so the runs are their lowest bits taken pairwise, no step waiting
// for the one before, and a run that crosses blocks needs no branch of its own: `open` is the
// start of the next run to end, carried from block to block.
template <std::uint64_t (*Fold)(unsigned char*), typename Take>
inline void ScanBlocks(unsigned char* p, std::size_t n, Take& take) {
  const unsigned char* open = p;
  std::uint64_t carry = 0;  // 1 while a run goes on from the block before
  for (std::size_t at = 0; at < n; at += 64) {
    unsigned char* const block = p + at;
    const std::uint64_t mask = Fold(block);
    const std::uint64_t before = (mask << 1) | carry;  // bit i: byte i - 1 is in a run
    std::uint64_t starts = mask & ~before;
    std::uint64_t stops = before & ~mask;
    // Where no run goes on into the block, the next run to end is the block's first (or one
    // of a later block: then the block has no stop, and the next block sets it again).
    const unsigned char* const first = block + std::countr_zero(starts);
    open = carry != 0 ? open : first;
    starts &= starts - (carry ^ 1);
    carry = mask >> 63;
    while (stops != 0) {
      const unsigned char* const stop = block + std::countr_zero(stops);
      take(open, static_cast<std::size_t>(stop - open));
      open = block + std::countr_zero(starts);  // past the block when it has no more
      starts &= starts - 1;
      stops &= stops - 1;
    }
  }
}

// ScanBlocks with the widest block fold the processor has: a compiled copy of the whole
// loop (with `take`) for each fold, chosen once per call.
template <typename Take>
inline void ScanWords(unsigned char* p, std::size_t n, Take& take) {
#ifdef VELMORA_WORDS_AVX2
  if (HasAvx2()) {
    struct Avx2 {
      VELMORA_TARGET_AVX2 __attribute__((flatten)) static void Scan(unsigned char* p, std::size_t n,
                                                                    Take& take) {
        ScanBlocks<FoldBlockAvx2>(p, n, take);
      }
    };
    Avx2::Scan(p, n, take);
    return;
  }
#endif
  ScanBlocks<FoldBlock>(p, n, take);
}

}  // namespace velmora::scan
