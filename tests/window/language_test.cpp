// SPDX-License-Identifier: MIT
// The program in another language than English, through the program entry of each build: Qt's
// own texts (the file dialog, the buttons of the message boxes) are Qt's translations for the
// user's locale, every text of Velmora's own is the English one, byte for byte. Run by CTest in
// a German locale (LANG=de_DE.UTF-8) and in a Hebrew one (LANG=he_IL.UTF-8), each generated
// into the build folder; each test runs the program entry once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "Application.h"
#include "BuildTable.h"
#include "Builds.h"
#include "Encoding.h"
#include "MainWindow.h"
#include "ProgramRun.h"
#include "support/TempDir.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join(", ").toStdString() << '}';
}

namespace velmora {
namespace {

using testing::BuildCase;
using testing::kBuilds;
using testing::TempDir;

// What a message box showed: its caption, its text and its buttons' texts.
struct Box {
  QString caption;
  QString text;
  QStringList buttons;
};

Box Seen(QMessageBox& box) {
  Box seen{box.windowTitle(), box.text(), {}};
  for (QAbstractButton* button : box.buttons()) seen.buttons << button->text();
  return seen;
}

// What the file dialog showed: its buttons' and its labels' texts, in the dialog's order.
struct FileDialogTexts {
  QStringList buttons;
  QStringList labels;
};

FileDialogTexts Seen(QFileDialog& dialog) {
  FileDialogTexts seen;
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox"))
    for (QAbstractButton* button : buttons->buttons()) seen.buttons << button->text();
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
    if (auto* label = dialog.findChild<QLabel*>(name)) seen.labels << label->text();
  return seen;
}

// Every text of Velmora's own that the window shows now: the caption, and for each control
// its text (or title) and its hint, as "name: text | hint".
QStringList WindowTexts(TForm1& form) {
  QStringList texts{form.windowTitle()};
  for (const TControlLayout& control : form.Build().controls) {
    auto* widget = form.findChild<QWidget*>(control.name);
    if (!widget) {
      texts << control.name + ": missing";
      continue;
    }
    QString text;
    if (auto* box = qobject_cast<QGroupBox*>(widget))
      text = box->title();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      text = edit->text();
    texts << control.name + ": " + text + " | " + widget->toolTip();
  }
  return texts;
}

// The same texts as the build describes them, with the labels' texts at start.
QStringList BuildTexts(const TFormBuild& build) {
  QStringList texts{build.title};
  for (const TControlLayout& control : build.controls) {
    QString text = control.text;
    if (control.name == "Label1" || control.name == "Label2") text = "No file loaded";
    if (control.name == "Label3") text = "0 of 0 items selected";
    texts << control.name + ": " + text + " | " + control.hint;
  }
  return texts;
}

class GermanTest : public ::testing::TestWithParam<BuildCase> {};

// In German, the file dialog and the buttons of the error box and the About box show Qt's
// German texts; the window's texts, the counters, the entries' hints and every message are
// the English ones.
TEST_P(GermanTest, QtTextsInGermanVelmorasInEnglish) {
  ASSERT_EQ(QLocale::system().name().toStdString(), "de_DE")
      << "run in the German locale (LANG=de_DE.UTF-8)";
  TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  const auto dictionary = folder.path() / "dictionary.txt";
  const auto text = folder.path() / "text.txt";
  std::ofstream(dictionary) << "known words";
  std::ofstream(text) << "The known cat sat";

  std::vector<Box> boxes;
  Seams().execDialog = [&](QDialog& dialog) -> int {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) boxes.push_back(Seen(*box));
    return QMessageBox::Ok;
  };
  std::vector<FileDialogTexts> dialogs;
  std::vector<QString> answers{QStringFromPath(folder.path() / "missing.txt"),
                               QStringFromPath(dictionary), QStringFromPath(text)};
  Seams().chooseFile = [&](QFileDialog& dialog) {
    dialog.show();
    dialogs.push_back(Seen(dialog));
    dialog.reject();
    QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };

  const TFormBuild build = GetParam().build();
  QStringList atStart;
  QStringList afterComparison;
  QString entryHint;
  const int exitCode = RunProgramWith({"velmora"}, build, [&](TForm1& form) {
    atStart = WindowTexts(form);
    QTest::mouseClick(form.Button1, Qt::LeftButton);  // a missing file: "File not found."
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    afterComparison << form.Label1->text() << form.Label2->text() << form.Label3->text();
    const QAbstractItemModel& model = *form.CheckListBox1->model();
    entryHint = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    QTest::mouseClick(form.Button8, Qt::LeftButton);  // About
  });
  EXPECT_EQ(exitCode, 0);

  // Qt's texts, in German.
  ASSERT_EQ(dialogs.size(), 3u);
  for (const FileDialogTexts& dialog : dialogs) {
    EXPECT_EQ(dialog.buttons, QStringList({"&Öffnen", "Abbrechen"}));
    EXPECT_EQ(dialog.labels, QStringList({"Suchen in:", "Datei&name:", "Dateien des Typs:"}));
  }
  // German has "OK" for OK, as English has: the button shows Qt's own text for it.
  ASSERT_EQ(boxes.size(), 2u);
  for (const Box& box : boxes)
    EXPECT_EQ(box.buttons, QStringList({QCoreApplication::translate("QPlatformTheme", "OK")}));

  // Velmora's texts, in English.
  EXPECT_EQ(atStart, BuildTexts(build));
  EXPECT_EQ(boxes[0].caption, build.title);
  EXPECT_EQ(boxes[0].text, "File not found.");
  EXPECT_EQ(afterComparison,
            QStringList({"2 items found", "4 items found", "3 of 3 items selected"}));
  EXPECT_EQ(entryHint,
            "<p style=\"white-space:pre\">1 time<br>first: <b>The</b> known cat sat</p>");
  EXPECT_EQ(boxes[1].caption, build.title);
  EXPECT_EQ(boxes[1].text, ShownMessageText(TForm1::AboutText()));
}

INSTANTIATE_TEST_SUITE_P(Builds, GermanTest, ::testing::ValuesIn(kBuilds), testing::BuildName);

class RightToLeftTest : public ::testing::TestWithParam<BuildCase> {};

// In a language written from right to left (Hebrew), Qt's texts are translated, but the
// window keeps its layout from left to right: Velmora's texts are English.
TEST_P(RightToLeftTest, WindowStaysLeftToRight) {
  ASSERT_EQ(QLocale::system().textDirection(), Qt::RightToLeft)
      << "run in a right-to-left locale (LANG=he_IL.UTF-8)";
  const TFormBuild build = GetParam().build();
  QString cancel;
  Qt::LayoutDirection application = Qt::RightToLeft;
  Qt::LayoutDirection window = Qt::RightToLeft;
  QRect button1;
  const int exitCode = RunProgramWith({"velmora"}, build, [&](TForm1& form) {
    cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    application = QGuiApplication::layoutDirection();
    window = form.layoutDirection();
    button1 = form.Button1->geometry();
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(cancel, "Cancel") << "Qt's Hebrew texts are not loaded";
  EXPECT_EQ(application, Qt::LeftToRight);
  EXPECT_EQ(window, Qt::LeftToRight);
  EXPECT_EQ(button1, build.Control("Button1").geometry);
}

INSTANTIATE_TEST_SUITE_P(Builds, RightToLeftTest, ::testing::ValuesIn(kBuilds), testing::BuildName);

}  // namespace
}  // namespace velmora
