// SPDX-License-Identifier: MIT
#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

#include "Application.h"
#include "Encoding.h"
#include "QtSettings.h"

namespace velmora {

namespace {

// Qt's pixmap cache takes nothing in while this lives, and lets go of what it holds; it
// caches as before again once this is gone.
//
// Qt scales the pictures it paints (icons, the style's bevels) into its pixmap cache under
// names made of the picture's identity, its size and state. The file dialog's pictures are
// made anew with every dialog, so their names are new each time, and Qt (6.4) keeps the name
// of every entry it ever evicted (by the limit, by its timer or by clear()) until that very
// name is asked for again: dialog after dialog the names pile up, a few kilobytes each time.
// Painted with a limit of nothing, the dialog's pictures are drawn without being cached and
// leave no name behind, and asking for an old name forgets it. Scaling a few pictures per
// paint again costs nothing a person notices.
class TNoPixmapCaching {
 public:
  TNoPixmapCaching() : limit_(QPixmapCache::cacheLimit()) { QPixmapCache::setCacheLimit(0); }
  ~TNoPixmapCaching() { QPixmapCache::setCacheLimit(limit_); }
  TNoPixmapCaching(const TNoPixmapCaching&) = delete;
  TNoPixmapCaching& operator=(const TNoPixmapCaching&) = delete;

 private:
  int limit_;
};

}  // namespace

bool TOpenDialog::Execute() {
  if (answer_) {
    FileName = QDir::toNativeSeparators(*answer_);
    answer_.reset();
    return true;
  }
  // Made before the dialog, so that it takes back what the dialog saved once it is gone.
  const TKeepQtDialogSettings keepSettings;
  QFileDialog dialog(owner_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
#ifndef _WIN32
  // The desktop's own open dialogs refuse names of files that do not exist.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
  if (FileName.isEmpty()) {
    dialog.setDirectory(InitialDir);
  } else {
    const QFileInfo chosen(FileName);
    dialog.setDirectory(chosen.absolutePath());
    dialog.selectFile(chosen.fileName());
  }
  dialog.setSizeGripEnabled(true);

  const QString name = [&] {
    const TNoPixmapCaching noCaching;
    return Seams().chooseFile(dialog);
  }();
  ActivateAfterDialog(owner_);
  if (name.isEmpty()) return false;
  FileName = QDir::toNativeSeparators(name);
  return true;
}

namespace {

// What the user may type: anything while the text stays within `limit` characters; a longer
// text that was put in may be shortened or replaced, but not made longer. This is how the
// length limit of an edit control works where this prompt comes from.
class TTypingLimit : public QValidator {
 public:
  TTypingLimit(QLineEdit* field, int limit)
      : QValidator(field), limit_(limit), length_(field->text().size()) {
    connect(field, &QLineEdit::textChanged, this,
            [this](const QString& text) { length_ = text.size(); });
  }

  State validate(QString& input, int&) const override {
    return input.size() <= std::max<qsizetype>(limit_, length_) ? Acceptable : Invalid;
  }

 private:
  int limit_;
  qsizetype length_;
};

// A text cut to its first and last `half` characters around an ellipsis, when it is longer.
QString CutInTheMiddle(const QString& text, qsizetype half) {
  if (text.size() <= 2 * half) return text;
  return text.left(half) + QChar(0x2026) + text.right(half);
}

}  // namespace

TInputDialog::TInputDialog(const QString& caption, const QString& prompt, const QString& text,
                           QWidget* parent)
    : QDialog(parent),
      prompt_(new QLabel),
      input_(new QLineEdit),
      ok_(new QPushButton(tr("OK"))),
      cancel_(new QPushButton(tr("Cancel"))) {
  setWindowTitle(caption);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The text goes in first and whole (up to what a field can hold): the length limit applies
  // to what the user types, so a longer text is neither cut nor made longer still.
  const QString field = text.left(kLongestText);
  input_->setMaxLength(std::max(kMaxLength, static_cast<int>(field.size())));
  input_->setText(field);
  input_->setValidator(new TTypingLimit(input_, kMaxLength));
  input_->selectAll();

  // The prompt line shows its text literally: plain text, and no buddy, which would read an
  // ampersand in it as a shortcut. The field takes its accessible name from it instead.
  prompt_->setTextFormat(Qt::PlainText);

  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(input_);
  layout->addLayout(buttons);
  setMinimumWidth(320);
  input_->setFocus();

  // One line, elided in the middle where it would be wider than half the screen (a dialog
  // is never sized wider than two thirds of it); a long prompt is cut to a few thousand
  // characters first, so that measuring it stays quick.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() / 2 : 600;
  prompt_->setText(prompt_->fontMetrics().elidedText(CutInTheMiddle(prompt, kLongestText / 16),
                                                     Qt::ElideMiddle, widest));
  input_->setAccessibleName(prompt_->text());

  // Centred on the screen rather than over the window; moving it here keeps Qt from placing
  // it over its parent when it is shown.
  adjustSize();
  if (screen) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& text) {
  // Only what the dialog can show is converted: a few thousand characters at either end of the
  // prompt, and the beginning of the text.
  const auto shown = [](const std::string& bytes, std::size_t head, std::size_t tail) {
    if (bytes.size() <= head + tail) return TextToQString(bytes);
    QString cut = TextToQString(bytes.substr(0, head));
    if (tail > 0) cut += QChar(0x2026) + TextToQString(bytes.substr(bytes.size() - tail));
    return cut;
  };
  constexpr std::size_t kPromptEnd = TInputDialog::kLongestText / 16;
  QWidget* owner = DialogOwner();
  TInputDialog dialog(TextToQString(caption), shown(prompt, kPromptEnd, kPromptEnd),
                      shown(text, TInputDialog::kLongestText, 0), owner);
  const int result = Seams().execDialog(dialog);
  ActivateAfterDialog(owner);
  if (result != QDialog::Accepted) return text;
  // A field the user left as it was gives the text back byte for byte, also when the field
  // could hold only its beginning.
  if (!dialog.Input()->isModified()) return text;
  return TextFromQString(dialog.Input()->text());
}

}  // namespace velmora
