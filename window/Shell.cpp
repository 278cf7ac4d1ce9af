/*
 * Converts between Qt's strings and the paths and bytes the word lists work with, and reaches the
 * clipboard, the wait cursor and the text editor on behalf of the window.
 */
#include "Shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include "Notepad.h"

namespace velmora {

std::filesystem::path PathFromQString(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  // encodeName here and decodeName in QStringFromPath are a pair; changing one alone would garble
  // non-ASCII names.
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString QStringFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString TextToQString(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TextFromQString(const QString& text) { return text.toLocal8Bit().toStdString(); }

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

// Qt stacks override cursors, so nested waits each undo only their own; the destructor also runs
// when an exception ends the wait.
TWaitCursor::~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace velmora
