// SPDX-License-Identifier: MIT
#include "Application.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "Desktop.h"
#include "FileError.h"
#include "QtSettings.h"

namespace velmora {

namespace {

QString& TitleStorage() {
  static QString title;
  return title;
}

}  // namespace

TSeams TSeams::Defaults() {
  TSeams seams;
  seams.execDialog = [](QDialog& dialog) { return dialog.exec(); };
  seams.chooseFile = [](QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
  };
  seams.openInEditor = OpenInSystemEditor;
  return seams;
}

TSeams& Seams() {
  static TSeams seams = TSeams::Defaults();
  return seams;
}

void ActivateAfterDialog(QWidget* owner) {
  if (!owner) return;
  // Once the handler that showed the dialog is done: a box it shows next (an error) has the
  // focus until it closes, and then activates the window itself.
  QPointer<QWidget> window = owner->window();
  QMetaObject::invokeMethod(
      window,
      [window] {
        if (window && window->isVisible() && !QApplication::activeModalWidget())
          window->activateWindow();
      },
      Qt::QueuedConnection);
}

QWidget* DialogOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowType() == Qt::Window) return window;
  return nullptr;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The program stores nothing, not even Qt's own settings.
  StoreNoQtSettings();
}

QString TApplication::Title() { return TitleStorage(); }

void TApplication::SetTitle(const QString& title) { TitleStorage() = title; }

void TApplication::ShowException(std::exception_ptr error) noexcept {
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Copying the text needs memory too; when even that fails, memory is what ran out. (The
    // short text below needs none.)
    try {
      message = ErrorMessage(e);
    } catch (...) {
      message = "Out of memory";
    }
  } catch (...) {
    message = "Unknown error";
  }
  ShowErrorBox(message);
}

void TApplication::ShowErrorBox(const std::string& message) noexcept {
  try {
    QWidget* owner = DialogOwner();
    QMessageBox box(QMessageBox::Critical, Title(), QString::fromLocal8Bit(WithFullStop(message)),
                    QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    Seams().execDialog(box);
    ActivateAfterDialog(owner);
  } catch (...) {
    // Nothing sensible is left to do when even the error box cannot be shown; the event loop
    // goes on.
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
    return false;
  }
}

QString ShownMessageText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') {
      shown += c;
      continue;
    }
    shown += u'\n';
    // The other byte of a two-byte line break ("\n\r" or "\r\n") belongs to the same break.
    const QChar pair = c == u'\n' ? u'\r' : u'\n';
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
  }
  return shown;
}

void ShowMessage(const QString& text) {
  QWidget* owner = DialogOwner();
  QMessageBox box(QMessageBox::NoIcon, TApplication::Title(), ShownMessageText(text),
                  QMessageBox::Ok, owner);
  box.setDefaultButton(QMessageBox::Ok);
  Seams().execDialog(box);
  ActivateAfterDialog(owner);
}

}  // namespace velmora
