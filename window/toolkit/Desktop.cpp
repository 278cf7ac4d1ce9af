// SPDX-License-Identifier: MIT
// The clipboard and the wait cursor; the text editor is started by Desktop_unix.cpp or
// Desktop_win.cpp.
#include "Desktop.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

#include "Encoding.h"

namespace velmora {

void SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(TextToQString(text));
}

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace velmora
