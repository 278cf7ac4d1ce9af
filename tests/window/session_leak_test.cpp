// SPDX-License-Identifier: MIT
// A whole session of use in each build, through the program entry itself: choose both files
// (one of them missing first), tick and untick, select (the clipboard), edit, delete, view,
// About, an "Add and save" that fails and one that works, then "Cancel and exit". Afterwards
// LeakSanitizer must find nothing: every list, widget, dialog and error box of the session
// has been released. Each test makes its own application, so each runs best in a process of
// its own (as CTest runs them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "Application.h"
#include "BuildTable.h"
#include "Builds.h"
#include "Dialogs.h"
#include "Encoding.h"
#include "MainWindow.h"
#include "Program.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAK_CHECK 1
#endif
#endif
#ifdef VELMORA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora {
namespace {

struct Session {
  std::filesystem::path folder;
  std::deque<QString> fileChoices;
  std::deque<QString> promptTexts;
  QStringList errors;
  int messages = 0;
  int editorLaunches = 0;
};

void InstallSeams(Session& s) {
  TSeams& seams = Seams();
  seams.execDialog = [&s](QDialog& dialog) -> int {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      if (box->icon() == QMessageBox::Critical)
        s.errors << box->text();
      else
        ++s.messages;
      return QMessageBox::Ok;
    }
    if (auto* prompt = qobject_cast<TInputDialog*>(&dialog)) {
      prompt->show();
      if (s.promptTexts.empty()) return QDialog::Rejected;
      prompt->Input()->selectAll();
      QTest::keyClick(prompt->Input(), Qt::Key_Delete);
      QTest::keyClicks(prompt->Input(), s.promptTexts.front());
      s.promptTexts.pop_front();
      QTest::keyClick(prompt->Input(), Qt::Key_Return);
      return prompt->result();
    }
    ADD_FAILURE() << "unexpected dialog";
    return QDialog::Rejected;
  };
  seams.chooseFile = [&s](QFileDialog&) -> QString {
    if (s.fileChoices.empty()) return {};
    QString name = s.fileChoices.front();
    s.fileChoices.pop_front();
    return name;
  };
  seams.openInEditor = [&s](const std::filesystem::path&, QWidget*) { ++s.editorLaunches; };
}

TForm1* TheWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TForm1*>(w)) return form;
  return nullptr;
}

void ClickEntry(TCheckListBox& list, int row, bool onTheBox) {
  const QRect item = list.visualRect(list.Model()->index(row));
  const QRect box = list.CheckBoxRect(row);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    onTheBox ? box.center() : QPoint(box.right() + 20, item.center().y()));
}

// The user's part of the session, run from inside the program's event loop.
void UseTheWindow(Session& s) {
  TForm1* form = TheWindow();
  if (!form) {
    ADD_FAILURE() << "no window";
    QCoreApplication::exit(1);
    return;
  }
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  const auto dictionary = s.folder / "dictionary.txt";
  const auto moved = s.folder / "moved.txt";
  auto click = [](QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); };

  s.fileChoices = {QStringFromPath(dictionary), QStringFromPath(s.folder / "missing.txt"),
                   QStringFromPath(s.folder / "text.txt")};
  click(form->Button1);
  click(form->Button2);  // "File not found"
  click(form->Button2);
  TCheckListBox& list = *form->CheckListBox1;
  EXPECT_EQ(list.EntryCount(), 5);

  click(form->Button4);
  click(form->Button3);
  click(form->Button5);
  click(form->Button5);
  ClickEntry(list, 1, true);            // untick the second entry
  ClickEntry(list, 0, false);           // select the first: goes to the clipboard
  s.promptTexts = {"", "Edited Word"};  // an empty text asks again
  click(form->Button10);
  ClickEntry(list, 2, false);
  QTest::keyClick(&list, Qt::Key_Delete);
  click(form->Button9);
  click(form->BitBtn1);
  click(form->BitBtn2);
  click(form->Button8);

  std::filesystem::rename(dictionary, moved);
  click(form->Button6);  // "File not found": the result list stays
  std::filesystem::rename(moved, dictionary);
  click(form->Button6);

  click(form->Button7);
}

// The program entry makes its own application: the session is scheduled as soon as that
// exists, on the application itself, so nothing of it outlives the program.
Session* pendingSession = nullptr;

void ScheduleThePendingSession() {
  Session* s = std::exchange(pendingSession, nullptr);
  if (!s) return;
  QTimer::singleShot(0, qApp, [s] {
    // A guard ends a session that got stuck.
    QTimer::singleShot(60000, qApp, [] {
      ADD_FAILURE() << "the session did not end";
      QCoreApplication::exit(2);
    });
    UseTheWindow(*s);
  });
}

void StartWhenTheApplicationExists(Session& s) {
  static const bool registered = [] {
    qAddPreRoutine(ScheduleThePendingSession);
    return true;
  }();
  (void)registered;
  pendingSession = &s;
}

using testing::BuildCase;

// The leaks LeakSanitizer finds now, reported above the test's failure.
int LeaksFound() {
#ifdef VELMORA_LEAK_CHECK
  return __lsan_do_recoverable_leak_check();
#else
  return 0;
#endif
}

class SessionLeakTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(SessionLeakTest, WholeSessionLeavesNothingBehind) {
  Session s;
  QTemporaryDir dir(QDir::tempPath() + "/velmora-session-XXXXXX");
  ASSERT_TRUE(dir.isValid());
  s.folder = PathFromQString(dir.path());
  std::ofstream(s.folder / "dictionary.txt") << "known words";
  std::ofstream(s.folder / "text.txt") << "Some new words: alpha beta gamma, known KNOWN.";
  InstallSeams(s);

  int argc = 1;
  char arg0[] = "velmora";
  char* argv[] = {arg0, nullptr};
  StartWhenTheApplicationExists(s);
  const int exitCode = RunProgram(argc, argv, GetParam().build());
  Seams() = TSeams::Defaults();

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(s.errors, QStringList({"File not found.", "File not found."}));
  EXPECT_EQ(s.messages, 1) << "the About box";
  EXPECT_EQ(s.editorLaunches, 2);
  // The Delete key deletes in the full build only.
  EXPECT_EQ(
      testing::ReadBytes(s.folder / "dictionary.txt"),
      GetParam().Pick("known words Edited Word  gamma", "known words Edited Word  beta gamma"));
  std::filesystem::remove_all(s.folder);

  // Everything the session made is gone now; what is still reachable (Qt's own caches) is
  // no leak. No leak is suppressed, in Qt or elsewhere. Built without LeakSanitizer (as for
  // Windows), the session is checked without it.
  EXPECT_EQ(LeaksFound(), 0) << "LeakSanitizer found leaks (see above)";
}

INSTANTIATE_TEST_SUITE_P(Builds, SessionLeakTest, ::testing::ValuesIn(testing::kBuilds),
                         testing::BuildName);

}  // namespace
}  // namespace velmora
