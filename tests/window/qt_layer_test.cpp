// SPDX-License-Identifier: MIT
// The small Qt layer under the window: the error box and the handler wrapper, the check list
// control's events and bulk changes, the input prompt, paths.
// The pixmap cache's own count of what it holds, which Qt declares for tests.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <stdexcept>

#include "Application.h"
#include "CheckListBox.h"
#include "Encoding.h"
#include "FileError.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

struct ErrorCase {
  const char* name;
  std::function<void()> fail;
  QString shown;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorBoxTest : public WindowTest, public ::testing::WithParamInterface<ErrorCase> {};

// A failing handler's message reaches the error box, and the program goes on.
TEST_P(ErrorBoxTest, ShowsTheMessageWithTheFullStopRule) {
  TApplication::SetTitle("Velmora");
  QPushButton button;
  int calls = 0;
  SafeConnect(&button, &QPushButton::clicked, &button, [&] {
    ++calls;
    GetParam().fail();
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(desktop.boxes.size(), 2u);
  for (const TShownBox& box : desktop.boxes) {
    EXPECT_EQ(box.caption, "Velmora");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.text, GetParam().shown);
  }
}

const ErrorCase kErrors[] = {
    {"FileNotFound", [] { throw FileError(kFileNotFound); }, "File not found."},
    {"NumberedIoError", [] { throw FileError(1005); }, "I/O error 1005."},
    {"EndsInParenthesis", [] { throw std::runtime_error("Disk (E:)"); }, "Disk (E:)"},
    {"EndsInFullStop", [] { throw std::runtime_error("Stopped."); }, "Stopped."},
    {"EndsInHyphen", [] { throw std::runtime_error("Left -"); }, "Left -"},
    {"EndsInSlash", [] { throw std::runtime_error("In /"); }, "In /."},
    {"NotAStdException", [] { throw 42; }, "Unknown error."},
};

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The real error box, shown modally and closed with its OK button.
TEST_F(WindowTest, ErrorBoxIsModalAndClosesWithOk) {
  Seams().execDialog = TSeams::Defaults().execDialog;
  TApplication::SetTitle("Velmora");
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  QTimer rescue;  // should the box not be found, it still closes and the test fails
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  rescue.start(5000);
  TApplication::ShowErrorBox("File not found");
  EXPECT_EQ(caption, "Velmora");
  EXPECT_EQ(text, "File not found.");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// Anything thrown outside a handler's connection is caught by the application as well.
class ThrowingWidget : public QWidget {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw FileError(kAccessDenied);
    return QWidget::event(event);
  }
};

TEST_F(WindowTest, ApplicationCatchesWhatEscapesAnEventHandler) {
  TApplication::SetTitle("Velmora 0.5");
  ThrowingWidget widget;
  QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&widget, QEvent::User);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, "Velmora 0.5");
  EXPECT_EQ(desktop.boxes[0].text, "File access denied.");
}

class CheckListTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
    list = form->CheckListBox1;
    list->ReplaceEntries({"one", "two", "three", "four"});
  }
  TCheckListBox* list = nullptr;
};

TEST_F(CheckListTest, RowsAreThirteenPixelsHighAndOneEntryAtMostIsSelected) {
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(list->visualRect(list->Model()->index(row)).height(), 13);
  EXPECT_TRUE(list->uniformItemSizes());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  ClickEntry(1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualRect(list->Model()->index(2)).center());
  EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
}

TEST_F(CheckListTest, OnlyTheUsersActionsRaiseEvents) {
  QSignalSpy click(list, &TCheckListBox::Click);
  QSignalSpy clickCheck(list, &TCheckListBox::ClickCheck);

  list->SetItemIndex(2);
  list->SetChecked(1, true);
  list->SetAllChecked(true);
  list->InvertChecked();
  list->SetEntryText(0, "zero");
  list->DeleteSelected();
  list->ReplaceEntries({"a", "b", "c"});
  list->SetItemIndex(1);
  EXPECT_EQ(click.count(), 0);
  EXPECT_EQ(clickCheck.count(), 0);

  ClickEntry(2);
  EXPECT_EQ(click.count(), 1);
  EXPECT_EQ(clickCheck.count(), 0);
  ClickEntry(2);  // the same entry again: the selection does not change
  EXPECT_EQ(click.count(), 1);
  PressKey(Qt::Key_Up);
  EXPECT_EQ(click.count(), 2);
  PressKey(Qt::Key_Space);
  EXPECT_EQ(clickCheck.count(), 1);
  ClickCheckBox(1);
  EXPECT_EQ(clickCheck.count(), 2);
  EXPECT_EQ(list->CheckedCount(), 0);  // ticked by space, unticked by the click
}

TEST_F(CheckListTest, BulkChangesAreOneNotification) {
  QSignalSpy changed(list->Model(), &QAbstractItemModel::dataChanged);
  QSignalSpy reset(list->Model(), &QAbstractItemModel::modelReset);
  list->SetAllChecked(true);
  EXPECT_EQ(changed.count(), 1);
  list->InvertChecked();
  EXPECT_EQ(changed.count(), 2);
  list->ReplaceEntries(std::vector<std::string>(1000, "word"));
  EXPECT_EQ(reset.count(), 1);
  list->RemoveAllEntries();
  EXPECT_EQ(reset.count(), 2);
}

// The running count of ticks agrees with the ticks through every kind of change.
TEST_F(CheckListTest, TickCountFollowsEveryChange) {
  auto counted = [&] {
    int n = 0;
    for (int i = 0; i < list->EntryCount(); ++i) n += list->EntryChecked(i);
    return n;
  };
  list->SetChecked(0, true);
  list->SetChecked(0, true);
  EXPECT_EQ(list->CheckedCount(), counted());
  list->InvertChecked();
  EXPECT_EQ(list->CheckedCount(), 3);
  list->SetItemIndex(2);
  list->DeleteSelected();  // a ticked one
  EXPECT_EQ(list->CheckedCount(), counted());
  EXPECT_EQ(list->CheckedCount(), 2);
  list->AddEntry("five");
  ClickCheckBox(3);
  EXPECT_EQ(list->CheckedCount(), counted());
  list->ReplaceEntries({"x"});
  EXPECT_EQ(list->CheckedCount(), 0);
  EXPECT_EQ(form->CountChecked(), 0);
}

TEST_F(CheckListTest, ShowsTextsThroughTheSystemEncoding) {
  list->ReplaceEntries({"caf" + kEAcute});
  EXPECT_EQ(list->Model()->index(0).data().toString(), QString::fromUtf8("café"));
  QGuiApplication::clipboard()->clear();
  ClickEntry(0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("café"));
}

TEST_F(WindowTest, InputPromptIsCentredAndAnswersOkOrCancel) {
  TInputDialog dialog("Edit word", "Edit word 'x':", "x");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 10);
  EXPECT_EQ(dialog.windowTitle(), "Edit word");
  EXPECT_EQ(dialog.Prompt()->text(), "Edit word 'x':");
  EXPECT_TRUE(dialog.OkButton()->isDefault());
  EXPECT_EQ(QApplication::focusWidget(), dialog.Input());

  QTest::keyClicks(dialog.Input(), QString(300, 'a'));
  EXPECT_EQ(dialog.Input()->text(), QString(255, 'a'));
  QTest::keyClick(dialog.Input(), Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(WindowTest, InputBoxGivesTheTextBackInTheSystemEncoding) {
  desktop.promptAnswers.push_back(Type(QString::fromUtf8("Wörter")));
  EXPECT_EQ(InputBox("Edit word", "Edit word 'w':", "w"), "W" + kOUmlaut + "rter");
  desktop.promptAnswers.push_back(Cancel());
  EXPECT_EQ(InputBox("Edit word", "Edit word 'w':", "w\xFF"), "w\xFF");
}

// The real file dialog, with a name typed into it: a file that does not exist is accepted.
TEST_F(WindowTest, OpenDialogAcceptsTheTypedNameOfAMissingFile) {
  const QString folder = QStringFromPath(Folder());
  Seams().chooseFile = [](QFileDialog& dialog) {
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) return QString();
    QTest::keyClicks(name, "not there yet.txt");
    QTest::keyClick(name, Qt::Key_Return);
    return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = folder;
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QDir::toNativeSeparators(folder + "/not there yet.txt"));
}

// The file dialog's pictures are painted without going into Qt's pixmap cache: made anew with
// every dialog, they would leave their names there for ever (Qt 6.4 keeps the name of each
// entry it evicts). The window's own pictures are cached as before once the dialog is gone.
TEST_F(WindowTest, FileDialogPaintsWithoutCachingItsPictures) {
  const int limit = QPixmapCache::cacheLimit();
  int cachedWhileShown = -1;
  Seams().chooseFile = [&](QFileDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab();  // every control painted, with its icons
    cachedWhileShown = QPixmapCache::totalUsed();
    return QString();
  };
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = QStringFromPath(Folder());
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(cachedWhileShown, 0);
  EXPECT_EQ(QPixmapCache::cacheLimit(), limit);
  QPixmap picture(16, 16);
  EXPECT_TRUE(QPixmapCache::insert("velmora-test-picture", picture));
  QPixmapCache::remove("velmora-test-picture");
}

TEST_F(WindowTest, PathsKeepSpacesAndNonAsciiLetters) {
  const QString name = QStringFromPath(Folder()) + QString::fromUtf8("/Žluťoučký kůň ✓.txt");
  const std::filesystem::path path = PathFromQString(name);
  { std::ofstream(path) << "x"; }
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(QStringFromPath(path), name);
  EXPECT_TRUE(QFileInfo::exists(name));
}

// ---- Handlers and the signal's arguments ----

// A handler takes all of the signal's arguments, its first few or none; whichever it takes,
// what it throws still reaches the error box.
TEST_F(WindowTest, HandlerTakesTheSignalsArgumentsItsFirstFewOrNone) {
  QLineEdit edit;
  edit.setText("abc");
  edit.setCursorPosition(3);
  std::vector<std::string> calls;
  SafeConnect(&edit, &QLineEdit::cursorPositionChanged, &edit, [&](int from, int to) {
    calls.push_back("both " + std::to_string(from) + " " + std::to_string(to));
  });
  SafeConnect(&edit, &QLineEdit::cursorPositionChanged, &edit,
              [&](int from) { calls.push_back("first " + std::to_string(from)); });
  SafeConnect(&edit, &QLineEdit::cursorPositionChanged, &edit, [&] {
    calls.push_back("none");
    throw FileError(kFileNotFound);
  });
  edit.setCursorPosition(1);
  EXPECT_EQ(calls, std::vector<std::string>({"both 3 1", "first 3", "none"}));
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
}

}  // namespace
}  // namespace velmora::testing
