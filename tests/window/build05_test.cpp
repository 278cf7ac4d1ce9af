// SPDX-License-Identifier: MIT
// What the 0.5 build does differently: the comparison keeps both lists, the Delete key does
// nothing, and "Add and save" takes its own steps.
#include <QTest>

#include "Builds.h"
#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// Drives the window of one build by clicks and keys and checks the form's lists, paths and labels
// as well as the files on disk. SetUp prepares the base fixture before it starts the build, and
// each test then makes a comparison whose new entries all begin ticked. Button6 writes the ticked
// words to the dictionary file and lets go of the compare list, so what follows it has to work
// from the files.
class Build05Test : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(Unit1Build());
  }
};

TEST_F(Build05Test, ComparisonKeepsBothListsAndLeavesTheDictionaryPathAlone) {
  CompareWords("one", "one two three");
  EXPECT_EQ(Entries(), QStringList({"two", "three"}));
  EXPECT_EQ(Counter(), "2 of 2 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  ASSERT_NE(form->DictionaryList, nullptr);
  ASSERT_NE(form->CompareList, nullptr);
  EXPECT_EQ(form->DictionaryList->Count(), 1);
  EXPECT_EQ(form->CompareList->Words(), std::vector<std::string>({"two", "three"}));
  EXPECT_TRUE(form->DictionaryPath.empty());
}

TEST_F(Build05Test, SecondDictionaryShowsWordsInNeitherAndReceivesTheAddedWords) {
  CompareWords("one", "one two three four five");
  const auto second = File("second dictionary.txt", "three\nfive");
  ChooseDictionary(second);
  // The second dictionary is held against the words left by the first comparison: "one" stays out
  // although this file lacks it, and "three" and "five" now drop out too.
  EXPECT_EQ(Entries(), QStringList({"two", "four"}));
  EXPECT_EQ(Counter(), "2 of 2 items selected");

  ClickCheckBox(0);
  Click(form->Button6);
  // The unticked "two" still contributes its separating space, hence two spaces: "three\nfive",
  // then " " for "two", then " four".
  EXPECT_EQ(ReadBytes(second), "three\nfive  four");
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one");
  EXPECT_EQ(form->Label1->text(), "3 items found");
  EXPECT_EQ(form->DictionaryPath, second);
  EXPECT_EQ(form->CompareList, nullptr);
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(form->Button6->isEnabled());
  EXPECT_EQ(Counter(), "0 of 0 items selected");
}

TEST_F(Build05Test, DeleteKeyDoesNothingButTheButtonDeletes) {
  CompareWords("one", "two three four");
  ClickEntry(1);
  // A marker text: any handler that rewrote the counter would overwrite it, so it shows that the
  // key did not even refresh the label.
  form->Label3->setText("as it was");
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(Entries(), QStringList({"two", "three", "four"}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Counter(), "as it was");

  Click(form->Button9);
  EXPECT_EQ(Entries(), QStringList({"two", "four"}));
  EXPECT_EQ(Counter(), "2 of 2 items selected");
}

TEST_F(Build05Test, EnterStillEditsTheSelectedWord) {
  CompareWords("one", "two three");
  ClickEntry(0);
  desktop.promptAnswers.push_back(Type("Two"));
  PressKey(Qt::Key_Return);
  EXPECT_EQ(Entries(), QStringList({"Two", "three"}));
}

// After "Add and save" the compare list is gone; choosing a dictionary anew reads the compare
// file again from its dialog's name.
TEST_F(Build05Test, NewDictionaryAfterAddAndSaveReadsTheCompareFileAgain) {
  CompareWords("one", "two three four");
  ClickCheckBox(0);
  ClickCheckBox(1);
  Click(form->Button6);  // adds four
  ChooseDictionary(File("another.txt", "two"));
  // "four" went into the first dictionary only, so against "another.txt" it is new again. Label2
  // counts the whole compare file, three words, and not the two that remain.
  EXPECT_EQ(Entries(), QStringList({"three", "four"}));
  EXPECT_EQ(form->Label2->text(), "3 items found");
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

TEST_F(Build05Test, CancelAndExitClosesTheWindowWithoutReleasingFirst) {
  CompareWords("one", "two");
  Click(form->Button7);
  EXPECT_FALSE(form->isVisible());
  EXPECT_NE(form->DictionaryList, nullptr);  // released with the window
  EXPECT_NE(form->CompareList, nullptr);
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

}  // namespace
}  // namespace velmora::testing
