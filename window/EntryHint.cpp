// SPDX-License-Identifier: MIT
#include "EntryHint.h"

#include "Context.h"
#include "Encoding.h"

namespace velmora {

namespace {

// The formatting characters of the bidirectional algorithm: embeddings and overrides (U+202A
// to U+202E), isolates (U+2066 to U+2069), the left-to-right, right-to-left and Arabic letter
// marks (U+200E, U+200F, U+061C).
bool IsBidiControl(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

// Bytes of the file, or of an entry, as the result list shows them, made safe for rich text.
// A bidirectional control would turn the rest of the line around (or move the bold word away
// from its place): each shows as a visible mark instead, as the line stands in the file.
QString Html(const std::string& bytes) {
  QString text = TextToQString(bytes);
  for (QChar& c : text)
    if (IsBidiControl(c.unicode())) c = QChar(0xFFFD);
  return text.toHtmlEscaped();
}

}  // namespace

QString EntryHint(const std::string& text, const std::string& foundAs,
                  const TOccurrence& occurrence, const std::filesystem::path& source,
                  const TFileIdentity& identity) {
  if (occurrence.count == 0) return {};
  static const QString kDot = QString::fromUtf8(" \u00b7 ");
  static const QString kEllipsis = QString::fromUtf8("\u2026");
  QString hint;
  if (text != foundAs) {
    // A word longer than the context's reach is shown in part, as in the context.
    constexpr std::size_t kShown = 60;
    hint += "found as \"" + Html(foundAs.substr(0, kShown));
    if (foundAs.size() > kShown) hint += kEllipsis;
    hint += '"' + kDot;
  }
  hint += QString::number(occurrence.count) + (occurrence.count == 1 ? " time" : " times");
  if (const std::optional<TContext> context =
          ReadContext(source, identity, occurrence.first, foundAs)) {
    hint += "<br>first: ";
    if (context->cutBefore) hint += kEllipsis;
    hint += Html(context->before) + "<b>" + Html(context->word);
    if (context->wordCut) hint += kEllipsis;
    hint += "</b>" + Html(context->after);
    if (context->cutAfter) hint += kEllipsis;
  }
  // Rich text, for the bold word; the blanks of the file are kept as they are, and the line
  // is not wrapped (it is at most about 120 bytes of the file long).
  return "<p style=\"white-space:pre\">" + hint + "</p>";
}

}  // namespace velmora
