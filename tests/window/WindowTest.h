// SPDX-License-Identifier: MIT
// Shared pieces of the window tests: the one application of the test program, the recorder
// that stands in for the person at the desktop, and a fixture with a fresh window and a fresh
// temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BuildTable.h"
#include "Builds.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "support/TempDir.h"  // ReadBytes, WriteBytes

// Failure messages show QStrings as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join("\", \"").prepend('"').append('"').toStdString() << '}';
}

namespace velmora::testing {

// Entry texts are bytes in the system's 8-bit code page: UTF-8 on Linux; on Windows the ANSI
// code page, Windows-1252 (Western European) in the tests' Wine prefix. Two letters in it:
#ifdef _WIN32
inline const std::string kEAcute = "\xE9";   // é
inline const std::string kOUmlaut = "\xF6";  // ö
#else
inline const std::string kEAcute = "\xC3\xA9";
inline const std::string kOUmlaut = "\xC3\xB6";
#endif

// The QApplication of the test program. It is made when the tests run, not when they are
// listed, so listing works on a machine without a display.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// What a message or error box showed.
struct TShownBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// What a file dialog offered when it was opened.
struct TShownFileDialog {
  QString directory;
  QStringList selected;
  int fileMode;
  int acceptMode;
  QStringList nameFilters;
  QString defaultSuffix;
  QString title;
};

// Stands in for the person: answers file dialogs and prompts from scripts and records the
// boxes, dialogs and editor launches the program asked for. Installs itself into the seams
// for its lifetime.
class TDesktop {
 public:
  TDesktop();
  ~TDesktop();

  // Names the next file dialogs give, first to last; an empty name cancels the dialog.
  std::deque<QString> fileChoices;
  // Answers the next input prompt: gets the real dialog, returns its result code. Without an
  // answer a prompt counts as a test failure and is cancelled.
  std::deque<std::function<int(TInputDialog&)>> promptAnswers;

  std::vector<TShownBox> boxes;
  std::vector<TShownFileDialog> fileDialogs;
  std::vector<std::string> prompts;  // the prompt lines shown, in order
  std::vector<std::filesystem::path> opened;

  // The texts of the error boxes shown.
  QStringList Errors() const;
};

// Types `text` into the prompt's field in place of what it holds, then presses `key` there.
std::function<int(TInputDialog&)> Type(const QString& text, Qt::Key key = Qt::Key_Return);
// Presses Escape in the prompt.
std::function<int(TInputDialog&)> Cancel();

// Every control of the window lies inside its parent, and every text shows whole: the texts
// of buttons, labels and group boxes fit their controls in the window's font, and a row of
// the result list is as tall as its text.
void ExpectNoTextCutOff(TForm1& form);

// What the result list, the labels and "Add and save" show, to compare before and after a
// step that fails.
struct WindowState {
  QStringList entries;
  std::vector<bool> ticks;
  QString counter;
  QString label1;
  QString label2;
  bool addEnabled;
  bool operator==(const WindowState&) const = default;
};
void PrintTo(const WindowState& s, std::ostream* os);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the window of `build`, as the program entry does.
  void Start(TFormBuild build = FullBuild());

  // A file in the test's folder (whose name holds spaces and non-ASCII letters).
  std::filesystem::path File(const std::string& name, const std::string& bytes);
  std::filesystem::path Folder() const;

  void Click(QPushButton* button);
  void ChooseDictionary(const std::filesystem::path& file);
  void ChooseCompareFile(const std::filesystem::path& file);
  void ChooseDictionary(const QString& name);
  void ChooseCompareFile(const QString& name);

  // The result list.
  QStringList Entries() const;
  std::vector<bool> Ticks() const;
  int Selected() const;
  QString Counter() const;
  WindowState State() const;
  // The one error box shown: its text, with the stop icon, OK and the title as caption.
  void ExpectOneErrorBox(const QString& text);
  void ClickEntry(int row);     // on its text: selects it
  void ClickCheckBox(int row);  // on its tick box: toggles it
  void DoubleClickEntry(int row);
  void PressKey(Qt::Key key);  // a key pressed in the result list

  // Fills the result list by a comparison of two small files; every entry ends up ticked.
  void CompareWords(const std::string& known, const std::string& text);

  TDesktop desktop;
  std::unique_ptr<TForm1> form;

 private:
  QTemporaryDir dir_;
};

}  // namespace velmora::testing
