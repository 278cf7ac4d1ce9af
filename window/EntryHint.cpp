// SPDX-License-Identifier: MIT
#include "EntryHint.h"

#include "Context.h"
#include "Encoding.h"

namespace velmora {

namespace {

// Bytes of the file, or of an entry, as the result list shows them, made safe for rich text.
QString Html(const std::string& bytes) { return TextToQString(bytes).toHtmlEscaped(); }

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
