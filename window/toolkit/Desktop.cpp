// SPDX-License-Identifier: MIT
#include "Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include "Encoding.h"
#include "Notepad.h"

namespace velmora {

void SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(TextToQString(text));
}

void OpenInSystemEditor(const std::filesystem::path& file, QWidget* owner) {
#ifdef _WIN32
  StartNotepad(owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file);
#else
  (void)owner;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(file)));
#endif
}

TWaitCursor::TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace velmora
