// SPDX-License-Identifier: MIT
// The file-open dialog and the input prompt of the window.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

// A file-open dialog that remembers the last name chosen in it. Any typed or picked name is
// accepted, existing or not; no filter, no title of its own, no default suffix.
class TOpenDialog {
 public:
  explicit TOpenDialog(QWidget* owner) : owner_(owner) {}

  QString InitialDir;  // the folder shown while no file has been chosen
  QString FileName;    // the file chosen last; empty until one is

  // Lets the user choose a file; true (and FileName set) when one was chosen.
  bool Execute();
  // The next Execute() gives `name` without showing the dialog, as if the user had picked it
  // there (a file dropped on the window); nothing goes back to showing the dialog.
  void AnswerNext(std::optional<QString> name) { answer_ = std::move(name); }

 private:
  QWidget* owner_;
  std::optional<QString> answer_;
};

// The modal prompt of InputBox: a caption, a prompt line and one input field.
class TInputDialog : public QDialog {
  Q_OBJECT
 public:
  // The most characters the user can type into the field.
  static constexpr int kMaxLength = 255;
  // The most characters of a text the field holds (its beginning); a single-line field
  // becomes slow to lay out and draw well beyond that.
  static constexpr int kLongestText = 32767;

  TInputDialog(const QString& caption, const QString& prompt, const QString& text,
               QWidget* parent = nullptr);

  QLabel* Prompt() const { return prompt_; }
  QLineEdit* Input() const { return input_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLabel* prompt_;
  QLineEdit* input_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Asks for a text: OK gives the field's text, Cancel gives `text` unchanged (byte for byte), and
// so does OK when the user did not change the field.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& text);

}  // namespace velmora
