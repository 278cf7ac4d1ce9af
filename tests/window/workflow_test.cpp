// SPDX-License-Identifier: MIT
// Choosing the two files, the comparison, "Add and save", the view buttons and leaving, with
// real files in a temporary folder, driven through the window's buttons.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>

#include <algorithm>
#include <vector>

#include "Application.h"
#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

class WorkflowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
  }
};

// The road of a typical use: choose both files, review the result, add the ticked words.
TEST_F(WorkflowTest, TypicalUseAppendsTheTickedWordsToTheDictionary) {
  const auto dictionary = File("známá slova.txt", "The cat sat on the mat.\r\nA dog");
  const auto text = File("new text.txt", "The CAT saw a bird, a fish and an owl; the bird flew.");

  ChooseDictionary(dictionary);
  EXPECT_EQ(form->Label1->text(), "6 items found");
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(dictionary));
  EXPECT_EQ(form->Edit1->toolTip(), QStringFromPath(dictionary));
  EXPECT_TRUE(Entries().isEmpty());

  ChooseCompareFile(text);
  EXPECT_EQ(form->Label2->text(), "9 items found");
  EXPECT_EQ(form->Edit2->text(), QStringFromPath(text));
  EXPECT_EQ(Entries(), QStringList({"saw", "bird", "fish", "and", "an", "owl", "flew"}));
  EXPECT_EQ(Ticks(), std::vector<bool>(7, true));
  EXPECT_EQ(Counter(), "7 of 7 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_EQ(form->DictionaryList, nullptr);  // both released, the dictionary's path kept
  EXPECT_EQ(form->CompareList, nullptr);
  EXPECT_EQ(form->DictionaryPath, dictionary);

  // Untick "saw" and "an", correct "owl", delete the unticked "an".
  ClickCheckBox(0);
  ClickCheckBox(4);
  EXPECT_EQ(Counter(), "5 of 7 items selected");
  ClickEntry(5);
  desktop.promptAnswers.push_back(Type("Owl Two"));
  PressKey(Qt::Key_Return);
  ClickEntry(4);
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(Entries(), QStringList({"saw", "bird", "fish", "and", "Owl Two", "flew"}));
  EXPECT_EQ(Counter(), "5 of 6 items selected");

  Click(form->Button6);
  EXPECT_EQ(ReadBytes(dictionary), "The cat sat on the mat.\r\nA dog  bird fish and Owl Two flew");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_EQ(form->Label1->text(), "12 items found");
  EXPECT_FALSE(form->Button6->isEnabled());
  EXPECT_EQ(Counter(), "0 of 0 items selected");
  EXPECT_TRUE(desktop.Errors().isEmpty()) << desktop.Errors().join("|").toStdString();

  Click(form->Button7);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->DictionaryList, nullptr);
}

TEST_F(WorkflowTest, EitherOrderOfChoosingGivesTheSameResult) {
  const auto dictionary = File("dictionary.txt", "one two three");
  ChooseCompareFile(File("text.txt", "four one five two six"));
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(form->Button6->isEnabled());
  ChooseDictionary(dictionary);
  EXPECT_EQ(Entries(), QStringList({"four", "five", "six"}));
  EXPECT_EQ(Counter(), "3 of 3 items selected");

  ClickCheckBox(1);
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(dictionary), "one two three four  six");
  EXPECT_EQ(form->Label1->text(), "5 items found");
}

TEST_F(WorkflowTest, CancellingAFileDialogChangesNothing) {
  const auto dictionary = File("dictionary.txt", "one two");
  ChooseDictionary(dictionary);
  ChooseDictionary(QString());
  ChooseCompareFile(QString());
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(dictionary));
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(dictionary));
  EXPECT_EQ(form->Label1->text(), "2 items found");
  EXPECT_TRUE(form->Edit2->text().isEmpty());
  EXPECT_TRUE(form->OpenDialog2.FileName.isEmpty());
  EXPECT_EQ(form->Label2->text(), "No file loaded");
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

TEST_F(WorkflowTest, FileDialogOffersTheFolderOfTheFileChosenLast) {
  const auto dictionary = File("dictionary.txt", "one two");
  ChooseDictionary(dictionary);
  ChooseDictionary(QString());
  ASSERT_EQ(desktop.fileDialogs.size(), 2u);
  const TShownFileDialog& shown = desktop.fileDialogs[1];
  // The dialog keeps its paths with Qt's "/", on every system.
  EXPECT_EQ(shown.directory, QDir::fromNativeSeparators(QStringFromPath(Folder())));
  EXPECT_EQ(shown.selected, QStringList({QDir::fromNativeSeparators(QStringFromPath(dictionary))}));
  EXPECT_EQ(shown.fileMode, QFileDialog::AnyFile);
  EXPECT_EQ(shown.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_TRUE(shown.defaultSuffix.isEmpty());
  EXPECT_LE(shown.nameFilters.size(), 1);  // Qt's own "All files (*)" at most
}

TEST_F(WorkflowTest, MissingFileTypedInTheDialogShowsFileNotFound) {
  const auto dictionary = File("dictionary.txt", "one two");
  ChooseDictionary(dictionary);
  const auto missing = Folder() / "no such file.txt";
  ChooseDictionary(missing);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(missing));
  EXPECT_EQ(form->Edit1->toolTip(), QStringFromPath(missing));
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(missing));
  EXPECT_EQ(form->Label1->text(), "2 items found");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(form->Button6->isEnabled());
}

TEST_F(WorkflowTest, MissingCompareFileRunsNoComparison) {
  ChooseDictionary(File("dictionary.txt", "one two"));
  ChooseCompareFile(Folder() / "gone.txt");
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(form->Label2->text(), "No file loaded");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(form->Button6->isEnabled());
}

// "Add and save" with a dictionary file that went away, in both builds: they differ in the
// lists they hold afterwards.
class BothBuildsWorkflowTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }
};

TEST_P(BothBuildsWorkflowTest, DictionaryDeletedBeforeAddAndSaveKeepsTheResult) {
  const auto dictionary = Folder() / "known words.txt";
  CompareWords("one", "two three four");
  ClickCheckBox(1);
  std::filesystem::remove(dictionary);
  Click(form->Button6);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(Entries(), QStringList({"two", "three", "four"}));
  EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true}));
  EXPECT_EQ(Counter(), "2 of 3 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_EQ(form->Label1->text(), "1 items found");
  EXPECT_FALSE(std::filesystem::exists(dictionary));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // The full build released both lists at the comparison; the 0.5 build releases only the
  // compare list, before it appends.
  EXPECT_EQ(form->CompareList, nullptr);
  EXPECT_EQ(form->DictionaryList != nullptr, GetParam().is05);
  EXPECT_EQ(form->DictionaryPath, GetParam().Pick(dictionary, std::filesystem::path()));
  // Either way the next comparison reads the compare file again.
  ChooseDictionary(File("new dictionary.txt", "three"));
  EXPECT_EQ(Entries(), QStringList({"two", "four"}));
}

TEST_P(BothBuildsWorkflowTest, DictionaryThatCannotBeReadAgainLeavesTheWordsWritten) {
  CompareWords("one", "two three");
  const auto dictionary = Folder() / "known words.txt";
  const auto moved = Folder() / "moved.txt";
  // The file goes away right after the words were appended, when the result list empties.
  QObject::connect(form->CheckListBox1->Model(), &QAbstractItemModel::modelReset, form.get(),
                   [&] { std::filesystem::rename(dictionary, moved); });
  Click(form->Button6);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(ReadBytes(moved), "one two three");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_EQ(form->Label1->text(), "1 items found");
  EXPECT_EQ(Counter(), "2 of 2 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_EQ(form->DictionaryPath, dictionary);
  // The 0.5 build still holds the list it read before; the full build released it.
  ASSERT_EQ(form->DictionaryList != nullptr, GetParam().is05);
  if (form->DictionaryList) {
    EXPECT_EQ(form->DictionaryList->Count(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, BothBuildsWorkflowTest, ::testing::ValuesIn(kBuilds), BuildName);

TEST_F(WorkflowTest, EveryWordKnownGivesAnEmptyResultThatStillSaves) {
  CompareWords("alpha beta", "Beta ALPHA beta");
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_EQ(Counter(), "0 of 0 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  std::filesystem::resize_file(Folder() / "known words.txt", 5);  // "alpha"
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "alpha");
  EXPECT_EQ(form->Label1->text(), "1 items found");  // read again
  EXPECT_FALSE(form->Button6->isEnabled());
}

TEST_F(WorkflowTest, UntickedWordsStayOutOfTheDictionary) {
  CompareWords("zero", "one two three");
  Click(form->Button4);
  ClickCheckBox(2);
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "zero   three");
  EXPECT_EQ(form->Label1->text(), "2 items found");
}

TEST_F(WorkflowTest, NextCompareFileIsComparedWithTheGrownDictionary) {
  CompareWords("one", "two three");
  ClickCheckBox(1);
  Click(form->Button6);  // the dictionary now holds one, two
  ChooseCompareFile(File("second text.txt", "one two three four"));
  EXPECT_EQ(Entries(), QStringList({"three", "four"}));
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one two  three four");
}

// After a comparison both lists are released. Choosing one file again reads the other one
// again from its dialog's name, as the file is now.
TEST_F(WorkflowTest, NewCompareFileAfterAComparisonReadsTheDictionaryAgain) {
  CompareWords("one", "two three");
  WriteBytes(Folder() / "known words.txt", "one three five");
  ChooseCompareFile(File("second text.txt", "three four five six"));
  EXPECT_EQ(Entries(), QStringList({"four", "six"}));
  EXPECT_EQ(form->Label1->text(), "3 items found");
  EXPECT_TRUE(desktop.Errors().isEmpty());
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one three five four six");
}

TEST_F(WorkflowTest, NewDictionaryAfterAComparisonReadsTheCompareFileAgain) {
  CompareWords("one", "two three four");
  ChooseDictionary(File("other dictionary.txt", "three"));
  EXPECT_EQ(Entries(), QStringList({"two", "four"}));
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "other dictionary.txt"), "three two four");
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one");
}

TEST_F(WorkflowTest, OtherFileGoneAtTheNextComparisonChangesNothingElse) {
  CompareWords("one", "two three");
  ClickCheckBox(0);
  std::filesystem::remove(Folder() / "known words.txt");
  ChooseCompareFile(File("second text.txt", "five six"));
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(Entries(), QStringList({"two", "three"}));
  EXPECT_EQ(Ticks(), std::vector<bool>({false, true}));
  EXPECT_EQ(Counter(), "1 of 2 items selected");
  EXPECT_EQ(form->Label1->text(), "1 items found");
}

TEST_F(WorkflowTest, DictionaryThatFailedToLoadIsReadAgainForTheComparison) {
  const auto dictionary = Folder() / "later.txt";
  ChooseDictionary(dictionary);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  WriteBytes(dictionary, "one");
  ChooseCompareFile(File("text.txt", "one two"));
  EXPECT_EQ(Entries(), QStringList({"two"}));
  EXPECT_EQ(form->Label1->text(), "1 items found");
}

TEST_F(WorkflowTest, ViewButtonsOpenTheChosenFilesEvenWhenLoadingFailed) {
  Click(form->BitBtn1);
  Click(form->BitBtn2);
  EXPECT_TRUE(desktop.opened.empty());

  const auto dictionary = File("slovník známých slov.txt", "one");
  const auto missing = Folder() / "chybějící soubor.txt";
  ChooseDictionary(dictionary);
  ChooseCompareFile(missing);
  Click(form->BitBtn1);
  Click(form->BitBtn2);
  EXPECT_EQ(desktop.opened, std::vector<std::filesystem::path>({dictionary, missing}));
}

TEST_F(WorkflowTest, ClosingReleasesTheListsStillHeld) {
  ChooseDictionary(File("dictionary.txt", "one"));
  ASSERT_NE(form->DictionaryList, nullptr);
  Click(form->Button7);
  EXPECT_EQ(form->DictionaryList, nullptr);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

// ---- What the edit boxes name ----

// After a chosen file fails to load, its edit box and hint name that file, as its dialog, its
// view button and the next comparison do; the label keeps its count and the list held before
// stays, so "Add and save" writes to the file the comparison was made with.
class HeldFileTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }
};

TEST_P(HeldFileTest, EditBoxesNameTheFileThatFailedToLoad) {
  CompareWords("one", "two three");
  const auto gone = Folder() / "gone.txt";
  const auto lost = Folder() / "lost.txt";
  ChooseDictionary(gone);
  ChooseCompareFile(lost);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found.", "File not found."}));
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(gone));
  EXPECT_EQ(form->Edit1->toolTip(), QStringFromPath(gone));
  EXPECT_EQ(form->Edit2->text(), QStringFromPath(lost));
  EXPECT_EQ(form->Edit2->toolTip(), QStringFromPath(lost));
  EXPECT_EQ(form->Label1->text(), "1 items found");
  EXPECT_EQ(form->Label2->text(), "2 items found");
  Click(form->BitBtn1);
  Click(form->BitBtn2);
  EXPECT_EQ(desktop.opened, std::vector<std::filesystem::path>({gone, lost}))
      << "the view buttons open the files the edit boxes name";
  Click(form->Button6);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one two three");
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(gone));
}

TEST_P(HeldFileTest, FileReadAgainForTheComparisonIsTheOneNamed) {
  const auto later = Folder() / "later.txt";
  ChooseDictionary(later);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(later));
  EXPECT_EQ(form->Label1->text(), "No file loaded");
  WriteBytes(later, "one");
  ChooseCompareFile(File("text.txt", "one two"));
  EXPECT_EQ(Entries(), QStringList({"two"}));
  EXPECT_EQ(form->Label1->text(), "1 items found");
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(later));
  EXPECT_EQ(form->Edit1->toolTip(), QStringFromPath(later));
}

INSTANTIATE_TEST_SUITE_P(Builds, HeldFileTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Painting while a file is read ----

// Records what Edit1 and Label1 showed each time Edit1, a button or the list was painted.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(TForm1& form) : form_(form) {
    for (QWidget* widget : {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Button3),
                            form.CheckListBox1->viewport()})
      widget->installEventFilter(this);
  }
  struct Paint {
    QObject* widget;
    QString path;
    QString count;
    bool operator==(const Paint&) const = default;
  };
  std::vector<Paint> paints;

 protected:
  bool eventFilter(QObject* widget, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      paints.push_back({widget, form_.Edit1->text(), form_.Label1->text()});
    return false;
  }

 private:
  TForm1& form_;
};

// Once the file dialog has closed, the window paints itself with the chosen path before the
// file is read, so the closed dialog does not stay on the screen while a big file loads.
TEST_F(WorkflowTest, WindowPaintsTheChosenPathBeforeReadingTheFile) {
  const auto dictionary = File("dictionary.txt", "one two");
  PaintRecorder recorder(*form);
  ChooseDictionary(dictionary);
  EXPECT_EQ(form->Label1->text(), "2 items found");
  const QString path = QStringFromPath(dictionary);
  for (QObject* widget : {static_cast<QObject*>(form->Edit1), static_cast<QObject*>(form->Button3),
                          static_cast<QObject*>(form->CheckListBox1->viewport())}) {
    SCOPED_TRACE(widget->objectName().isEmpty() ? "list" : widget->objectName().toStdString());
    const PaintRecorder::Paint beforeReading{widget, path, "No file loaded"};
    EXPECT_NE(std::find(recorder.paints.begin(), recorder.paints.end(), beforeReading),
              recorder.paints.end());
  }
}

}  // namespace
}  // namespace velmora::testing
