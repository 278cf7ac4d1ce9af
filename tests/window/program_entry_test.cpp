// SPDX-License-Identifier: MIT
// A use of the window through the program entry itself, with what the process brings along:
// a command line, a file size limit, the user's home folder. Each test runs the program
// entry once; each runs best in a process of its own (as CTest runs them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Application.h"
#include "Builds.h"
#include "Encoding.h"
#include "MainWindow.h"
#include "Program.h"
#include "ProgramRun.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

// Failure messages show Qt's values as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join(", ").toStdString() << '}';
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << ',' << p.y(); }

namespace velmora {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// Everything below `folder`, as paths relative to it.
[[maybe_unused]] std::vector<std::string> Contents(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    found.push_back(std::filesystem::relative(entry.path(), folder).string());
  return found;
}

// Error boxes are recorded and closed; a test that needs another dialog sets its own seams.
QStringList* RecordErrorBoxes() {
  static QStringList errors;
  errors.clear();
  Seams().execDialog = [](QDialog& dialog) -> int {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      if (box->icon() == QMessageBox::Critical) errors << box->text();
      return QMessageBox::Ok;
    }
    ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
    return QDialog::Rejected;
  };
  return &errors;
}

[[maybe_unused]] void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// ---- The command line ----

// The programs have no command line, so Qt's own options on it change nothing either.
TEST(ProgramEntryTest, QtOptionsOnTheCommandLineChangeNothing) {
  RecordErrorBoxes();
  QStringList arguments;
  QPoint position;
  QSize size;
  Qt::LayoutDirection direction = Qt::RightToLeft;
  QString style;
  const int exitCode = RunProgramWith(
      {"velmora", "-qwindowgeometry", "200x100+5+6", "-reverse", "-style", "windows"}, FullBuild(),
      [&](TForm1& form) {
        arguments = QCoreApplication::arguments();
        position = form.pos();
        size = form.size();
        direction = QGuiApplication::layoutDirection();
        style = QApplication::style()->name();
      });
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(arguments, QStringList({"velmora"}));
  EXPECT_EQ(position, FullBuild().position);
  EXPECT_EQ(size, QSize(386, 502));
  EXPECT_EQ(direction, Qt::LeftToRight);
  EXPECT_NE(style.toLower().toStdString(), "windows");
}

#ifndef _WIN32

// ---- The file size limit ----

// Under a file size limit that the dictionary file has reached, "Add and save" fails with
// "Disk full." and the result list stays for another try; the program goes on.
TEST(ProgramEntryTest, FileSizeLimitGivesDiskFullAndKeepsTheList) {
  TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  const auto dictionary = folder.path() / "dictionary.txt";
  const auto text = folder.path() / "text.txt";
  std::ofstream(dictionary) << std::string(4000, 'k') << " known";
  std::ofstream(text) << "alpha beta known";
  const auto limit = static_cast<rlim_t>(std::filesystem::file_size(dictionary));

  QStringList* errors = RecordErrorBoxes();
  std::vector<QString> choices{QStringFromPath(dictionary), QStringFromPath(text)};
  Seams().chooseFile = [&](QFileDialog&) {
    QString name = choices.front();
    choices.erase(choices.begin());
    return name;
  };
  int entries = -1;
  bool addAndSaveEnabled = false;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const int exitCode = RunProgramWith({"velmora"}, FullBuild(), [&](TForm1& form) {
    Click(form.Button1);
    Click(form.Button2);
    rlimit lowered = before;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    Click(form.Button6);
    ::setrlimit(RLIMIT_FSIZE, &before);
    entries = form.CheckListBox1->EntryCount();
    addAndSaveEnabled = form.Button6->isEnabled();
  });
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(*errors, QStringList({"Disk full."}));
  EXPECT_EQ(entries, 2);
  EXPECT_TRUE(addAndSaveEnabled);
  EXPECT_EQ(std::filesystem::file_size(dictionary), limit);
}

// ---- The user's configuration ----

// A whole use, with Qt's real file dialog, leaves the user's home folder and configuration
// folder as empty as they were: the program stores nothing.
TEST(ProgramEntryTest, WholeUseStoresNothingInTheUsersFolders) {
  TempDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  const auto home = scratch.path() / "home";
  const auto config = scratch.path() / "config";
  const auto work = scratch.path() / "work";
  for (const auto& folder : {home, config, work}) std::filesystem::create_directory(folder);
  std::ofstream(work / "dictionary.txt") << "known words";
  std::ofstream(work / "text.txt") << "Some new words, known ones too";

  struct SavedVariable {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<SavedVariable> saved;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
  }
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  QStringList* errors = RecordErrorBoxes();
  std::vector<QString> typed{"dictionary.txt", "text.txt"};
  Seams().chooseFile = [&](QFileDialog& dialog) {
    // The dialog as the user sees it: a name typed into it, then Enter.
    dialog.setDirectory(QStringFromPath(work));
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name || typed.empty()) return QString();
    QTest::keyClicks(name, typed.front());
    typed.erase(typed.begin());
    QTest::keyClick(name, Qt::Key_Return);
    return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  const int exitCode = RunProgramWith({"velmora"}, FullBuild(), [&](TForm1& form) {
    Click(form.Button1);
    Click(form.Button2);
    form.CheckListBox1->SetChecked(0, false);
    Click(form.Button6);
  });
  for (const SavedVariable& variable : saved) {
    if (variable.set)
      ::setenv(variable.name, variable.value.c_str(), 1);
    else
      ::unsetenv(variable.name);
  }

  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(errors->isEmpty()) << errors->join("|").toStdString();
  EXPECT_EQ(ReadBytes(work / "dictionary.txt"), "known words  new ones too");
  EXPECT_EQ(Contents(home), std::vector<std::string>());
  EXPECT_EQ(Contents(config), std::vector<std::string>());
}

#endif  // _WIN32

}  // namespace
}  // namespace velmora
