// SPDX-License-Identifier: MIT
// The window's own kinds of plain controls: a label that always shows its whole text, and a
// push button with a picture.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace velmora {

// A label that always shows its whole text.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  void SetCaption(const QString& caption);

 signals:
  // SetCaption put a new text (what the counted control's accessible description follows).
  void CaptionChanged();
};

// A push button that shows a picture instead of a text.
class TBitBtn : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
};

}  // namespace velmora
