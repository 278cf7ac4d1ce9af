// SPDX-License-Identifier: MIT
// Reading the distinct words of a file: the byte rule, folding, order and the end of the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "WordRule.h"
#include "WordScan.h"
#include "WordUnit.h"
#include "support/ReferenceWords.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using Words = std::vector<std::string>;
using testing::TempDir;

struct ExtractionCase {
  const char* name;
  std::string text;
  Words words;
};
void PrintTo(const ExtractionCase& c, std::ostream* os) { *os << c.name; }

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

class ExtractionTest : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(ExtractionTest, YieldsTheDistinctWordsInOrderOfFirstOccurrence) {
  TempDir dir;
  const ExtractionCase& c = GetParam();
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", c.text));
  EXPECT_EQ(list->Words(), c.words);
  EXPECT_EQ(list->Count(), static_cast<int>(c.words.size()));
  EXPECT_EQ(list->FileName(), dir.path() / "text.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ExtractionTest,
    ::testing::Values(
        ExtractionCase{"ApostropheAndCase", "Don't STOP, don't!", {"don't", "stop"}},
        ExtractionCase{"HyphenSplitsAndLoneLetterIsDropped", "e-mail", {"mail"}},
        ExtractionCase{"DigitsSplit", "abc123def", {"abc", "def"}},
        ExtractionCase{"OneLetterWordsOnly", "x y z", {}},
        ExtractionCase{"AccentedLetterSplits", "caf\xe9s na\xefve", {"caf", "na", "ve"}},
        ExtractionCase{"TwoApostrophesAreAWord", "a '' b ' c", {"''"}},
        ExtractionCase{"FoldedDuplicates", "The the THE tHe", {"the"}},
        ExtractionCase{
            "FirstOccurrenceOrder", "zeta alpha Zeta beta ALPHA", {"zeta", "alpha", "beta"}},
        ExtractionCase{"LastWordWithoutSeparator", "one two", {"one", "two"}},
        ExtractionCase{
            "LineEndsOfEitherKind", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        ExtractionCase{"EndMarkAtStart", Bytes({26}) + "hidden words", {}},
        ExtractionCase{"EndMarkInTheMiddle", "seen" + Bytes({26}) + "hidden", {"seen"}},
        ExtractionCase{"EndMarkAtEnd", "seen words" + Bytes({26}), {"seen", "words"}},
        ExtractionCase{"EndMarkEndsAWord", "seen" + Bytes({26}), {"seen"}},
        ExtractionCase{"NulBytesSeparate", Bytes({'a', 'b', 0, 'c', 'd', 0}), {"ab", "cd"}},
        ExtractionCase{
            "HighBytesAndControls", Bytes({0xff, 'O', 'k', 0x80, 0x7f, 'o', 'K', 1}), {"ok"}},
        ExtractionCase{"BracketsAndBackquoteAreNoLetters", "a[b]c`d@e{f}g", {}},
        ExtractionCase{"EmptyFile", "", {}}, ExtractionCase{"NoLetters", "123 456 -- !!\r\n", {}}),
    [](const ::testing::TestParamInfo<ExtractionCase>& info) { return info.param.name; });

// Every block fold the build has, checked against the byte-class table: each of the 256 byte
// values at each of the 64 positions of a block, with the block at each address alignment.
struct BlockFold {
  const char* name;
  std::uint64_t (*fold)(unsigned char*);
};
void PrintTo(const BlockFold& f, std::ostream* os) { *os << f.name; }

class BlockFoldTest : public ::testing::TestWithParam<BlockFold> {};

TEST_P(BlockFoldTest, AgreesWithTheByteClassTableForEveryByteAtEveryPosition) {
#ifdef VELMORA_WORDS_AVX2
  if (GetParam().fold == scan::FoldBlockAvx2 && !scan::HasAvx2())
    GTEST_SKIP() << "this processor has no AVX2";
#endif
  alignas(64) unsigned char buffer[64 + 64];
  for (std::size_t align = 0; align < 64; ++align) {
    for (int first = 0; first < 256; ++first) {
      // Byte i of the block is (first + i) mod 256: over all `first`, every value lands at
      // every position.
      unsigned char* block = buffer + align;
      for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(first + i);
      std::memset(buffer, 0xAA, align);
      std::memset(block + 64, 0xAA, sizeof buffer - align - 64);
      const std::uint64_t mask = GetParam().fold(block);
      for (int i = 0; i < 64; ++i) {
        const auto byte = static_cast<unsigned char>(first + i);
        const std::uint64_t bit = (mask >> i) & 1;
        const unsigned char folded = IsWordByte(byte) ? kWordByte[byte] : byte;
        if (bit != (IsWordByte(byte) ? 1u : 0u) || block[i] != folded)
          FAIL() << "byte " << int(byte) << " at position " << i << ", alignment " << align
                 << ": mask bit " << bit << ", folded to " << int(block[i]);
      }
      for (std::size_t i = 0; i < align; ++i) ASSERT_EQ(buffer[i], 0xAA) << "wrote before";
      for (std::size_t i = align + 64; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], 0xAA) << "wrote after";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folds, BlockFoldTest,
                         ::testing::Values(
#ifdef VELMORA_WORDS_AVX2
                             BlockFold{"Avx2", scan::FoldBlockAvx2},
#endif
#ifdef VELMORA_WORDS_SSE2
                             BlockFold{"Sse2", scan::FoldBlockSse2},
#endif
                             BlockFold{"Portable", scan::FoldBlockPortable}),
                         [](const ::testing::TestParamInfo<BlockFold>& info) {
                           return std::string(info.param.name);
                         });

// The runs of the block scan, against a plain walk over the bytes: texts of runs and gaps of
// random sizes from 1 to 150 bytes, so that runs start and end at every position of a block,
// fill whole blocks, go on over several, and blocks hold none, one or dozens.
struct ScannedRun {
  std::size_t start, size;
  bool operator==(const ScannedRun&) const = default;
};
void PrintTo(const ScannedRun& r, std::ostream* os) {
  *os << "[" << r.start << ", +" << r.size << ")";
}

// The runs that `scan` (ScanBlocks with one fold, or ScanWords) finds in `text`, padded as
// the scan needs.
template <typename Scan>
std::vector<ScannedRun> ScannedRuns(std::vector<unsigned char> text, Scan&& scan) {
  const std::size_t n = text.size();
  text.resize(n + 64, 0);
  std::vector<ScannedRun> runs;
  auto take = [&](const unsigned char* start, std::size_t size) {
    runs.push_back({static_cast<std::size_t>(start - text.data()), size});
  };
  scan(text.data(), n, take);
  return runs;
}

TEST(BlockScan, FindsEveryRunOfWordBytesWhereverItLies) {
  std::uint64_t seed = 42;
  auto next = [&seed](std::size_t below) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((seed >> 33) % below);
  };
  for (int round = 0; round < 400; ++round) {
    // Short runs and gaps in some texts, long ones in others.
    const std::size_t longest = round % 4 == 0 ? 3 : round % 4 == 1 ? 12 : 150;
    std::vector<unsigned char> text;
    std::vector<ScannedRun> expected;
    if (round % 2 == 1) text.push_back(' ');  // a text that starts with a run and one that not
    while (text.size() < 700) {
      const std::size_t size = 1 + next(longest);
      expected.push_back({text.size(), size});
      for (std::size_t i = 0; i < size; ++i) text.push_back("aZ'q"[next(4)]);
      for (std::size_t gap = 1 + next(longest); gap > 0; --gap) text.push_back(" .\n7"[next(4)]);
    }
    const auto portable = [](unsigned char* p, std::size_t n, auto& take) {
      scan::ScanBlocks<scan::FoldBlockPortable>(p, n, take);
    };
    EXPECT_EQ(ScannedRuns(text, portable), expected) << "round " << round;
#ifdef VELMORA_WORDS_SSE2
    const auto sse2 = [](unsigned char* p, std::size_t n, auto& take) {
      scan::ScanBlocks<scan::FoldBlockSse2>(p, n, take);
    };
    EXPECT_EQ(ScannedRuns(text, sse2), expected) << "round " << round;
#endif
#ifdef VELMORA_WORDS_AVX2
    // Through ScanWords, which compiles the AVX2 loop in a function of its own.
    const auto widest = [](unsigned char* p, std::size_t n, auto& take) {
      scan::ScanWords(p, n, take);
    };
    if (scan::HasAvx2()) {
      EXPECT_EQ(ScannedRuns(text, widest), expected) << "round " << round;
    }
#endif
    if (HasFailure()) return;
  }
}

TEST(WordRule, TheByteClassTableAgreesWithThePlainModel) {
  for (int c = 0; c < 256; ++c) {
    if (c == 26) continue;  // the end mark: the stream ends before it
    const std::string text = std::string("Xy") + static_cast<char>(c) + "Zw";
    const Words inOne = {std::string("xy") + static_cast<char>(kWordByte[c]) + "zw"};
    EXPECT_EQ(testing::ReferenceExtract(text),
              IsWordByte(static_cast<unsigned char>(c)) ? inOne : (Words{"xy", "zw"}))
        << "byte " << c;
  }
  EXPECT_EQ(testing::ReferenceExtract(std::string(kMinWordSize - 1, 'a')), Words{});
  EXPECT_EQ(testing::ReferenceExtract(std::string(kMinWordSize, 'a')),
            Words{std::string(kMinWordSize, 'a')});
}

TEST(ExtractionAcrossChunks, WordsRunningAcrossReadBoundariesAreWhole) {
  // The file is read in chunks of a power of two up to 1 MiB: put words across, ending at
  // and starting at multiples of 1 MiB, which are chunk boundaries whatever the chunk size.
  TempDir dir;
  const std::size_t chunk = 1 << 20;
  std::string text(3 * chunk + 10, ' ');
  text.replace(chunk - 3, 6, "ABCdef");  // across the first boundary
  text.replace(2 * chunk - 2, 2, "Xy");  // ending right at the second
  text.replace(3 * chunk, 3, "Zed");     // starting right at the third
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", text));
  EXPECT_EQ(list->Words(), (Words{"abcdef", "xy", "zed"}));
}

TEST(ExtractionAcrossChunks, OneWordLongerThanManyChunks) {
  TempDir dir;
  std::string word(5 * (1 << 20) + 7, 'Q');
  auto list = TWordList::CreateFromFile(dir.Write("one-word.txt", word + "\n" + word));
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Words()[0], std::string(word.size(), 'q'));
}

TEST(ExtractionAcrossChunks, EndMarkInALaterChunkStopsThere) {
  TempDir dir;
  std::string text(2 * (1 << 20), ' ');
  text.replace(10, 5, "first");
  text.replace((1 << 20) + 5, 7, "second\x1a");
  text.replace(text.size() - 6, 5, "third");
  auto list = TWordList::CreateFromFile(dir.Write("text.txt", text));
  EXPECT_EQ(list->Words(), (Words{"first", "second"}));
}

TEST(ExtractionPaths, NamesWithSpacesAndNonAsciiCharacters) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / u8"mots connus \u00e9t\u00e9");
  auto file = dir.Write(u8"mots connus \u00e9t\u00e9/d\u00e9j\u00e0 vu.txt", "Bonjour monde");
  auto list = TWordList::CreateFromFile(file);
  EXPECT_EQ(list->Words(), (Words{"bonjour", "monde"}));
  EXPECT_EQ(list->FileName(), file);
}

}  // namespace
}  // namespace velmora
