// SPDX-License-Identifier: MIT
// The text around an occurrence, read from the file again: where it stops, what it leaves out,
// and when the word is no longer there.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Context.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::TempDir;

struct ContextCase {
  const char* name;
  std::string text;
  std::uint64_t offset;
  std::string word;
  std::optional<TContext> expected;  // nothing: the word is not there
};
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

TContext Context(std::string before, std::string word, std::string after, bool cutBefore = false,
                 bool cutAfter = false, bool wordCut = false) {
  return {std::move(before), std::move(word), std::move(after), cutBefore, cutAfter, wordCut};
}

const std::string kLine =
    "It was the best of times, it was the worst of times, it was the age of wisdom, it was the "
    "age of foolishness, it was the epoch of belief, it was the epoch of incredulity";

class ContextTest : public ::testing::TestWithParam<ContextCase> {};

TEST_P(ContextTest, ReadsAroundTheOffset) {
  const ContextCase& c = GetParam();
  TempDir dir;
  const auto got = ReadContext(dir.Write("text.txt", c.text), c.offset, c.word, 60);
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (!got) return;
  EXPECT_EQ(got->before, c.expected->before);
  EXPECT_EQ(got->word, c.expected->word);
  EXPECT_EQ(got->after, c.expected->after);
  EXPECT_EQ(got->cutBefore, c.expected->cutBefore);
  EXPECT_EQ(got->cutAfter, c.expected->cutAfter);
  EXPECT_EQ(got->wordCut, c.expected->wordCut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextTest,
    ::testing::Values(
        ContextCase{
            "InTheMiddleOfALongLine", kLine, kLine.find("wisdom"), "wisdom",
            Context("best of times, it was the worst of times, it was the age of ", "wisdom",
                    ", it was the age of foolishness, it was the epoch of belief,", true, true)},
        ContextCase{"CutThroughPiecesLeavesThemOut",
                    std::string(70, 'x') + " ab " + std::string(70, 'y'), 71, "ab",
                    Context("", "ab", "", true, true)},
        ContextCase{"AtTheVeryStart", "Alpha beta gamma", 0, "alpha",
                    Context("", "Alpha", " beta gamma")},
        ContextCase{"AtTheVeryEnd", "alpha beta Gamma", 11, "gamma",
                    Context("alpha beta ", "Gamma", "")},
        ContextCase{"WithinItsLine", "first line\r\nthe DOG barked\nlast line", 16, "dog",
                    Context("the ", "DOG", " barked")},
        ContextCase{"ControlBytesAsSpaces", "one\ttwo\x01three", 4, "two",
                    Context("one ", "two", " three")},
        ContextCase{"NothingAfterByte26", "one two\x1a three", 4, "two",
                    Context("one ", "two", "")},
        ContextCase{"LongWordShownInPart", "x " + std::string(100, 'Q') + " y", 2,
                    std::string(100, 'q'),
                    Context("x ", std::string(60, 'Q'), "", false, false, true)},
        ContextCase{"ChangedSoAnotherWordStandsThere", "one two three", 4, "six", std::nullopt},
        ContextCase{"ChangedSoTheWordRunsOn", "one twofold three", 4, "two", std::nullopt},
        ContextCase{"ChangedSoTheWordIsPartOfAnother", "one retwo three", 6, "two", std::nullopt},
        ContextCase{"CutShort", "one tw", 4, "two", std::nullopt},
        ContextCase{"LongWordChangedAtItsEnd", "x " + std::string(100, 'q') + "s y", 2,
                    std::string(100, 'q'), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Context, NothingForAFileThatIsGoneOrNoFile) {
  TempDir dir;
  EXPECT_FALSE(ReadContext(dir.path() / "gone.txt", 0, "one"));
  EXPECT_FALSE(ReadContext(dir.path(), 0, "one"));
}

}  // namespace
}  // namespace velmora
