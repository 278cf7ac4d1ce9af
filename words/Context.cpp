// SPDX-License-Identifier: MIT
#include "Context.h"

#include "TextFile.h"
#include "WordRule.h"

namespace velmora {

namespace {

// The word rule (WordRule.h) on the file's bytes.
bool IsWordByte(char c) { return velmora::IsWordByte(static_cast<unsigned char>(c)); }

char Folded(char c) { return static_cast<char>(kWordByte[static_cast<unsigned char>(c)]); }

bool EndsLine(char c) { return c == '\n' || c == '\r' || c == kEndMark; }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }

// The bytes [begin, end) with control bytes as spaces.
std::string Shown(const std::string& bytes, std::size_t begin, std::size_t end) {
  std::string shown = bytes.substr(begin, end - begin);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < ' ' || c == 127) c = ' ';
  return shown;
}

}  // namespace

std::optional<TContext> ReadContext(const std::filesystem::path& fileName,
                                    const TFileIdentity& asRead, std::uint64_t offset,
                                    std::string_view word, std::size_t reach) noexcept {
  try {
    if (word.empty() || reach == 0 || !asRead.known) return std::nullopt;
    TReadFile file(fileName);
    auto read = [&file](std::uint64_t at, std::size_t size) {
      std::string bytes(size, '\0');
      bytes.resize(file.ReadAt(at, bytes.data(), size));
      return bytes;
    };
    // One byte more than `reach` either side tells whether the line goes on past it. A word
    // longer than `reach` is checked at its start and at its end, not read whole.
    const bool longWord = word.size() > reach;
    const std::size_t shown = longWord ? reach : word.size();
    const std::uint64_t from = offset > reach ? offset - reach - 1 : 0;
    const auto lead = static_cast<std::size_t>(offset - from);
    const std::string bytes = read(from, lead + shown + (longWord ? 0 : reach + 1));
    if (bytes.size() < lead + shown) return std::nullopt;
    if (lead > 0 && IsWordByte(bytes[lead - 1])) return std::nullopt;
    for (std::size_t i = 0; i < shown; ++i)
      if (!IsWordByte(bytes[lead + i]) || Folded(bytes[lead + i]) != word[i]) return std::nullopt;
    if (longWord) {
      const std::string end = read(offset + word.size() - 1, 2);
      if (end.empty() || !IsWordByte(end[0]) || Folded(end[0]) != word.back() ||
          (end.size() > 1 && IsWordByte(end[1])))
        return std::nullopt;
    } else if (bytes.size() > lead + shown && IsWordByte(bytes[lead + shown])) {
      return std::nullopt;
    }
    // Taken after the bytes were read: a change made while they were read shows too.
    if (!file.Identity().SameAs(asRead)) return std::nullopt;
    file.Close();

    TContext context;
    context.word = bytes.substr(lead, shown);
    context.wordCut = longWord;

    std::size_t begin = lead;
    while (begin > 0 && !EndsLine(bytes[begin - 1]) && lead - begin < reach) --begin;
    context.cutBefore = begin > 0 && !EndsLine(bytes[begin - 1]);
    if (context.cutBefore) {
      // Leave out the piece the cut went through, and the blanks after it.
      if (!IsBlank(bytes[begin - 1])) {
        std::size_t blank = begin;
        while (blank < lead && !IsBlank(bytes[blank])) ++blank;
        if (blank < lead) begin = blank;
      }
      while (begin < lead && IsBlank(bytes[begin])) ++begin;
    }
    context.before = Shown(bytes, begin, lead);

    if (!longWord) {
      const std::size_t start = lead + shown;
      std::size_t end = start;
      while (end < bytes.size() && !EndsLine(bytes[end]) && end - start < reach) ++end;
      context.cutAfter = end < bytes.size() && !EndsLine(bytes[end]);
      if (context.cutAfter) {
        if (!IsBlank(bytes[end])) {
          std::size_t blank = end;
          while (blank > start && !IsBlank(bytes[blank - 1])) --blank;
          if (blank > start) end = blank;
        }
        while (end > start && IsBlank(bytes[end - 1])) --end;
      }
      context.after = Shown(bytes, start, end);
    }
    return context;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace velmora
