// SPDX-License-Identifier: MIT
// The text around an occurrence, read from the file again: where it stops, what it leaves out,
// and when the word is no longer there.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Context.h"
#include "TextFile.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// The identity of `file` as a reading that opens it now takes it.
TFileIdentity IdentityOf(const std::filesystem::path& file) { return TReadFile(file).Identity(); }

// One row of the table. `offset` counts bytes from the start of `text`, and `word` is given in
// lower case even where the text has capitals, while `expected` holds the word as the file spells
// it.
struct ContextCase {
  const char* name;
  std::string text;
  std::uint64_t offset;
  std::string word;
  std::optional<TContext> expected;  // nothing: the word is not there
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

// The flags default to false, so a row names them only where something is cut. The order of the
// braces must stay that in which TContext takes its values.
TContext Context(std::string before, std::string word, std::string after, bool cutBefore = false,
                 bool cutAfter = false, bool wordCut = false) {
  return {std::move(before), std::move(word), std::move(after), cutBefore, cutAfter, wordCut};
}

// One line with more than 60 bytes on both sides of "wisdom", so that the limit and not a line end
// stops the context.
const std::string kLine =
    "It was the best of times, it was the worst of times, it was the age of wisdom, it was the "
    "age of foolishness, it was the epoch of belief, it was the epoch of incredulity";

class ContextTest : public ::testing::TestWithParam<ContextCase> {};

TEST_P(ContextTest, ReadsAroundTheOffset) {
  const ContextCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path file = dir.Write("text.txt", c.text);
  // The identity is taken after the file is written, so it matches here, and an empty result can
  // only come from the word or the offset. The 60 limits the text before, the text after and the
  // word itself, each on its own.
  const auto got = ReadContext(file, IdentityOf(file), c.offset, c.word, 60);
  // Fatal on a mismatch, because the lines below dereference both optionals.
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (!got) return;
  EXPECT_EQ(got->before, c.expected->before);
  EXPECT_EQ(got->word, c.expected->word);
  EXPECT_EQ(got->after, c.expected->after);
  EXPECT_EQ(got->cutBefore, c.expected->cutBefore);
  EXPECT_EQ(got->cutAfter, c.expected->cutAfter);
  EXPECT_EQ(got->wordCut, c.expected->wordCut);
}

// In the first row each side is exactly 60 bytes and ends between pieces. In the second, offset 71
// is 70 x's and a space; 60 bytes back ends inside the x's, so that piece is dropped whole and
// only the cut flag tells of it. "DOG" is at 16: 10 letters and spaces, two line end bytes, then
// "the ". The last row differs only after 100 q's, past the 60 shown, so the whole word must be
// compared.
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
  const TFileIdentity some = IdentityOf(dir.Write("some.txt", "one"));
  EXPECT_FALSE(ReadContext(dir.path() / "gone.txt", some, 0, "one"));
  EXPECT_FALSE(ReadContext(dir.path(), some, 0, "one"));
  // The file exists and holds the word at 0, so the empty identity alone must cause the refusal.
  EXPECT_FALSE(ReadContext(dir.path() / "some.txt", TFileIdentity{}, 0, "one"))
      << "nothing known of the file as it was read";
}

// A text changed after it was read may still hold the word at the same place, on a line that
// was never there when it was read: its context is not shown then, whatever the change.
TEST(Context, NothingOnceTheFileIsNotTheOneReadUnchanged) {
  const std::string text = "The morning was bright and cold. A solitary heron waded";
  const std::uint64_t offset = text.find("heron");
  struct Change {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
  };
  const Change changes[] = {
      {"another line of the same length, the word at the same place",
       [](const auto& file) {
         // "heron" begins at byte 44 here as in `text`, so looking at the word alone would accept
         // it.
         WriteBytes(file, "Xhe evening was stormy and warm. A differen heron walked");
       }},
      {"the same text in capitals",
       [&text](const auto& file) {
         // Works on a copy, since later changes write `text` again. Words match whatever their
         // case, so the capitals alone would not hide this one.
         std::string upper = text;
         // std::toupper is undefined for negative values, hence the cast to unsigned char first.
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         WriteBytes(file, upper);
       }},
      {"the same bytes written again", [&text](const auto& file) { WriteBytes(file, text); }},
      {"touched, not written",
       [](const auto& file) {
         std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now());
       }},
      {"replaced by another file with the same bytes",
       [&text](const auto& file) {
         const std::filesystem::path other = file.string() + ".new";
         WriteBytes(other, text);
         // With the write time copied too, neither the bytes nor that time can tell the two files
         // apart.
         std::filesystem::last_write_time(other, std::filesystem::last_write_time(file));
         std::filesystem::rename(other, file);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // A new directory for each change, so that none starts from what the one before left behind.
    TempDir dir;
    const std::filesystem::path file = dir.Write("text.txt", text);
    // Written an hour ago, so that a change now cannot fall in the same tick of the clock.
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Taken after the time is set back and before the change; in any other order the check below
    // or the last one would fail.
    const TFileIdentity asRead = IdentityOf(file);
    // Shows that the offset, word and identity are good, so that the refusal after the change is
    // due to the change alone.
    ASSERT_TRUE(ReadContext(file, asRead, offset, "heron")) << "unchanged, it is shown";
    change.apply(file);
    EXPECT_FALSE(ReadContext(file, asRead, offset, "heron"));
  }
}

}  // namespace
}  // namespace velmora
