// SPDX-License-Identifier: MIT
#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Application.h"
#include "Encoding.h"

namespace velmora {

// Returns true with the choice in FileName, or false with FileName left as it was. A preset
// answer_ is used up by one call, without a dialog; the call after it asks again.
bool TOpenDialog::Execute() {
  if (answer_) {
    FileName = QDir::toNativeSeparators(*answer_);
    answer_.reset();
    return true;
  }
  QFileDialog dialog(owner_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a typed name that no file has, so a true result does not mean that the
  // file exists.
  dialog.setFileMode(QFileDialog::AnyFile);
#ifndef _WIN32
  // The desktop's own open dialogs refuse names of files that do not exist.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
  if (FileName.isEmpty()) {
    dialog.setDirectory(InitialDir);
  } else {
    // Reopens on the previous choice. The folder is set first because the bare file name is then
    // looked up in it.
    const QFileInfo chosen(FileName);
    dialog.setDirectory(chosen.absolutePath());
    dialog.selectFile(chosen.fileName());
  }
  dialog.setSizeGripEnabled(true);

  const QString name = Seams().chooseFile(dialog);
  if (name.isEmpty()) return false;
  FileName = QDir::toNativeSeparators(name);
  return true;
}

TInputDialog::TInputDialog(const QString& caption, const QString& prompt, const QString& text,
                           QWidget* parent)
    : QDialog(parent),
      prompt_(new QLabel(prompt)),
      input_(new QLineEdit),
      ok_(new QPushButton(tr("OK"))),
      cancel_(new QPushButton(tr("Cancel"))) {
  setWindowTitle(caption);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The limit comes before the text, so a longer text is cut to kMaxLength as it is set, and OK
  // then returns the shortened form.
  input_->setMaxLength(kMaxLength);
  input_->setText(text);
  input_->selectAll();
  prompt_->setBuddy(input_);

  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  // The widgets were made without a parent. Installing this layout on the dialog and adding them
  // to it, directly or through the button row, makes them the dialog's children, which it deletes.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(input_);
  layout->addLayout(buttons);
  setMinimumWidth(320);
  input_->setFocus();

  // Centred on the screen rather than over the window; moving it here keeps Qt from placing
  // it over its parent when it is shown.
  adjustSize();
  // The size has to be final by now, as the corner follows from it: a 320 by 100 dialog on a free
  // area of 1920 by 1040 starting at 0, 0 goes to 800, 470.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& text) {
  TInputDialog dialog(TextToQString(caption), TextToQString(prompt), TextToQString(text),
                      QApplication::activeWindow());
  // Cancelling gives back the caller's own string, never converted, so the caller cannot tell it
  // from OK on an unchanged text.
  if (Seams().execDialog(dialog) != QDialog::Accepted) return text;
  return TextFromQString(dialog.Input()->text());
}

}  // namespace velmora
