// SPDX-License-Identifier: MIT
// Reviewing the result list: ticks by mouse, space bar and buttons, deleting and editing by
// buttons, keys and double-click, and the clipboard following the user's selection.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// Works through a result list of five entries, using mouse, keys and buttons, and compares
// entries, ticks, selection, counter and clipboard after each step. SetUp builds the same list for
// every test, and the two parameterized fixtures below reuse it to run one body over several rows
// or several ways of starting an edit. An edit opens a prompt that is answered from
// desktop.promptAnswers, so a test has to queue its answers before the click or key that opens it.
// The clipboard is shared with the whole application, so tests that check it for being left alone
// first put a text of their own there.
class EditingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
    // The dictionary word does not occur in the text, so all five words are new and ticked. They
    // keep the order of the text: row 0 is "alpha" and row 4 is "epsilon".
    CompareWords("known", "alpha beta gamma delta epsilon");
    // A fatal failure here keeps the test body from running, so the bodies may index rows 0 to 4
    // without checking.
    ASSERT_EQ(Entries().size(), 5);
  }
  QString Clipboard() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(EditingTest, ButtonsTickUntickAndInvertAll) {
  Click(form->Button4);
  EXPECT_EQ(Ticks(), std::vector<bool>(5, false));
  EXPECT_EQ(Counter(), "0 of 5 items selected");
  ClickCheckBox(1);
  ClickCheckBox(3);
  EXPECT_EQ(Counter(), "2 of 5 items selected");
  // Only rows 1 and 3 are ticked at this point; inverting leaves 0, 2 and 4, hence 3 of 5.
  Click(form->Button5);
  EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true, false, true}));
  EXPECT_EQ(Counter(), "3 of 5 items selected");
  Click(form->Button3);
  EXPECT_EQ(Ticks(), std::vector<bool>(5, true));
  EXPECT_EQ(Counter(), "5 of 5 items selected");
  EXPECT_EQ(form->CountChecked(), 5);
}

TEST_F(EditingTest, MouseOnTheTickBoxAndSpaceToggleTheTick) {
  ClickCheckBox(2);
  EXPECT_EQ(Ticks(), std::vector<bool>({true, true, false, true, true}));
  EXPECT_EQ(Counter(), "4 of 5 items selected");
  PressKey(Qt::Key_Space);  // the entry just clicked is the current one
  EXPECT_EQ(Ticks(), std::vector<bool>(5, true));
  EXPECT_EQ(Counter(), "5 of 5 items selected");
  ClickEntry(4);  // on the text: selects, does not toggle
  EXPECT_EQ(Ticks(), std::vector<bool>(5, true));
  EXPECT_EQ(Selected(), 4);
}

TEST_F(EditingTest, EachWordTheUserSelectsGoesToTheClipboard) {
  // A known starting text, so that a word left on the clipboard from earlier cannot pass for the
  // one selected here.
  QGuiApplication::clipboard()->setText("before");
  ClickEntry(1);
  EXPECT_EQ(Clipboard(), "beta");
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Clipboard(), "gamma");
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Clipboard(), "delta");
  PressKey(Qt::Key_Up);
  EXPECT_EQ(Clipboard(), "gamma");
}

TEST_F(EditingTest, SelectionSetByTheProgramLeavesTheClipboardAlone) {
  ClickEntry(2);
  // Has to come after the click, which itself puts "gamma" on the clipboard. From here on only the
  // program moves the selection.
  QGuiApplication::clipboard()->setText("mine");
  Click(form->Button9);  // selects the entry that moved up
  EXPECT_EQ(Selected(), 2);
  // Row 2 held "gamma" until the deletion, so it is "delta" that gets renamed here.
  desktop.promptAnswers.push_back(Type("Gamma"));
  Click(form->Button10);
  EXPECT_EQ(Clipboard(), "mine");
}

// One row to delete, with the entries and the selected row expected afterwards.
struct DeleteCase {
  const char* name;
  int select;  // -1: nothing selected
  QStringList left;
  int selectedAfter;
};
// Found by GoogleTest through the argument's namespace, so that failures show the case's name
// instead of its raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteTest : public EditingTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, ByButtonAndByDeleteKey) {
  const DeleteCase& c = GetParam();
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Delete key" : "Delete word");
    // The list is filled anew in each round, because the round before has already deleted from it.
    form->CheckListBox1->ReplaceEntries({"alpha", "beta", "gamma", "delta", "epsilon"});
    form->SetAllChecked(true);
    // One unticked entry keeps the two numbers of the counter apart: deleting "gamma" gives 3 of
    // 4, while deleting the unticked "alpha" gives 4 of 4.
    form->CheckListBox1->SetChecked(0, false);
    form->UpdateSelectionLabel();
    if (c.select >= 0)
      ClickEntry(c.select);
    else
      form->CheckListBox1->SetItemIndex(-1);
    form->Label3->setText("stale");  // the counter is written again either way
    if (byKey)
      PressKey(Qt::Key_Delete);
    else
      Click(form->Button9);
    EXPECT_EQ(Entries(), c.left);
    EXPECT_EQ(Selected(), c.selectedAfter);
    const std::vector<bool> ticks = Ticks();
    const auto ticked = std::count(ticks.begin(), ticks.end(), true);
    EXPECT_EQ(Counter(), QString("%1 of %2 items selected").arg(ticked).arg(c.left.size()));
  }
}

// The selection stays at the same row number, which now holds the following entry. After deleting
// the last one, row 4 no longer exists and nothing is selected.
const DeleteCase kDeleteCases[] = {
    {"Third", 2, {"alpha", "beta", "delta", "epsilon"}, 2},
    {"First", 0, {"beta", "gamma", "delta", "epsilon"}, 0},
    {"Last", 4, {"alpha", "beta", "gamma", "delta"}, -1},
    {"NothingSelected", -1, {"alpha", "beta", "gamma", "delta", "epsilon"}, -1},
};

INSTANTIATE_TEST_SUITE_P(Entries, DeleteTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike a list with entries but no selection, an empty list does not even get its counter
// rewritten.
TEST_F(EditingTest, DeletingFromAnEmptyListDoesNothing) {
  form->CheckListBox1->RemoveAllEntries();
  form->Label3->setText("unchanged");
  Click(form->Button9);
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(Counter(), "unchanged");
}

enum class EditTrigger { kEditButton, kEnterKey, kDoubleClick };

const char* Name(EditTrigger trigger) {
  switch (trigger) {
    case EditTrigger::kEditButton:
      return "EditButton";
    case EditTrigger::kEnterKey:
      return "EnterKey";
    default:
      return "DoubleClick";
  }
}

void PrintTo(EditTrigger trigger, std::ostream* os) { *os << Name(trigger); }

class EditTest : public EditingTest, public ::testing::WithParamInterface<EditTrigger> {
 protected:
  // Starts editing `row` in the way under test. The button and the key act on the selected entry,
  // so the row is clicked first; a double-click selects and opens in one go. The prompt is
  // answered before this returns, so the answers must already be queued.
  void Edit(int row) {
    switch (GetParam()) {
      case EditTrigger::kEditButton:
        ClickEntry(row);
        Click(form->Button10);
        break;
      case EditTrigger::kEnterKey:
        ClickEntry(row);
        PressKey(Qt::Key_Return);
        break;
      case EditTrigger::kDoubleClick:
        DoubleClickEntry(row);
        break;
    }
  }
};

TEST_P(EditTest, OkReplacesTheTextKeepingTickAndSelection) {
  ClickCheckBox(1);  // beta unticked
  QString shownText, selectedText;
  int maxLength = 0;
  // Runs while the prompt is open, within Edit(1), so it can write to the locals it holds by
  // reference. It reads the field before Type changes it.
  desktop.promptAnswers.push_back([&](TInputDialog& dialog) {
    shownText = dialog.Input()->text();
    selectedText = dialog.Input()->selectedText();
    maxLength = dialog.Input()->maxLength();
    EXPECT_EQ(dialog.windowTitle(), "Edit word");
    return Type(QString::fromUtf8("Béta Two"))(dialog);
  });
  Edit(1);
  EXPECT_EQ(desktop.prompts, std::vector<std::string>({"Edit word 'beta':"}));
  EXPECT_EQ(shownText, "beta");
  // The whole word is selected when the prompt opens, so typing replaces it.
  EXPECT_EQ(selectedText, "beta");
  EXPECT_EQ(maxLength, 255);
  EXPECT_EQ(form->CheckListBox1->EntryText(1), "B" + kEAcute + "ta Two");  // the system's
  EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true, true, true}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Counter(), "4 of 5 items selected");
}

TEST_P(EditTest, CancelLeavesTheEntryAsItWas) {
  ClickCheckBox(3);
  desktop.promptAnswers.push_back(Cancel());
  Edit(3);
  EXPECT_EQ(Entries()[3], "delta");
  EXPECT_EQ(Ticks()[3], false);
  EXPECT_EQ(Selected(), 3);
}

// One edit uses up all three answers: a null string and then an empty one each bring the prompt
// back, and only "Gamma" ends it. The field shows "gamma" again, so the rejected text was not
// kept.
TEST_P(EditTest, EmptyTextPromptsAgainWithTheCurrentText) {
  desktop.promptAnswers.push_back(Type(QString()));
  desktop.promptAnswers.push_back([](TInputDialog& dialog) {
    EXPECT_EQ(dialog.Input()->text(), "gamma");
    return Type("")(dialog);
  });
  desktop.promptAnswers.push_back(Type("Gamma"));
  Edit(2);
  EXPECT_EQ(desktop.prompts, std::vector<std::string>(3, "Edit word 'gamma':"));
  EXPECT_EQ(Entries()[2], "Gamma");
}

INSTANTIATE_TEST_SUITE_P(Triggers, EditTest,
                         ::testing::Values(EditTrigger::kEditButton, EditTrigger::kEnterKey,
                                           EditTrigger::kDoubleClick),
                         [](const auto& info) { return std::string(Name(info.param)); });

// With entries but none selected there is nothing to edit.
TEST_F(EditingTest, NothingSelectedOrEmptyListAsksNothing) {
  Click(form->Button10);
  PressKey(Qt::Key_Return);
  form->CheckListBox1->RemoveAllEntries();
  Click(form->Button10);
  EXPECT_TRUE(desktop.prompts.empty());
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

// Entries are bytes, while the prompt's field holds a QString. Cancelling must not write the
// field's text back, since the conversion could lose the byte \xE9.
TEST_F(EditingTest, CancelKeepsBytesTheSystemEncodingCannotShow) {
  form->CheckListBox1->SetEntryText(0, "caf\xE9");  // not valid in UTF-8
  form->CheckListBox1->SetItemIndex(0);
  desktop.promptAnswers.push_back(Cancel());
  Click(form->Button10);
  EXPECT_EQ(form->CheckListBox1->EntryText(0), "caf\xE9");
}

// ---- Long entries, and what the edit prompt shows ----

// Presses OK (Enter) in the prompt without typing anything.
int PressOk(TInputDialog& dialog) {
  // A QDialog's result is Rejected until it is accepted, so this returns Accepted only if Enter
  // really reached the OK action.
  dialog.show();
  QTest::keyClick(dialog.Input(), Qt::Key_Return);
  return dialog.result();
}

// An entry of megabytes is one elided row like any other: the row shows its beginning, as wide
// as the list and no wider, while the clipboard and the edit prompt get the whole entry.
TEST_F(EditingTest, EntryOfAnyLengthIsShownElidedAndKeptWhole) {
  const std::string huge(4 << 20, 'a');
  TCheckListBox& list = *form->CheckListBox1;
  list.SetEntryText(0, huge);
  // The final "z" is what proves that the end of the entry survives; a copy cut short would
  // consist of the letter "a" alone.
  list.SetEntryText(3, huge + "z");

  for (int row : {0, 3}) {
    SCOPED_TRACE(row);
    const QString shown = list.Model()->index(row).data().toString();
    EXPECT_LE(shown.size(), 4096);
    EXPECT_TRUE(shown.startsWith(QString(64, 'a')));
    const QRect rect = list.visualRect(list.Model()->index(row));
    EXPECT_EQ(rect.width(), list.viewport()->width());
    EXPECT_EQ(rect.height(), 13);
  }
  // A maximum of 0 means that the scroll bar has no range, so no row is wider than the view.
  EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "the list does not scroll sideways";
  EXPECT_FALSE(list.grab().isNull());

  ClickEntry(3);
  EXPECT_EQ(TextFromQString(Clipboard()), huge + "z");

  QString field, prompt;
  desktop.promptAnswers.push_back([&](TInputDialog& dialog) {
    field = dialog.Input()->text();
    prompt = dialog.Prompt()->text();
    // Shown first, so that the layout has given the dialog and its label their real widths.
    dialog.show();
    EXPECT_LE(dialog.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    EXPECT_GE(dialog.Prompt()->width(), dialog.Prompt()->sizeHint().width()) << "not cut off";
    return PressOk(dialog);
  });
  PressKey(Qt::Key_Return);
  EXPECT_EQ(field, QString(TInputDialog::kLongestText, 'a')) << "the field holds its beginning";
  EXPECT_TRUE(prompt.startsWith("Edit word 'aaa")) << prompt.left(40).toStdString();
  // Beginning and end are both there, so the prompt leaves out the middle of the entry.
  EXPECT_TRUE(prompt.endsWith("az':")) << prompt.right(40).toStdString();
  EXPECT_LE(prompt.size(), 4096);
  EXPECT_EQ(list.EntryText(3), huge + "z") << "OK without typing keeps the whole entry";
  EXPECT_EQ(list.EntryText(0), huge);

  ClickEntry(0);
  desktop.promptAnswers.push_back(Type("Short"));
  PressKey(Qt::Key_Return);
  // Once text is typed, the entry becomes just that; nothing beyond the part the field had shown
  // is appended.
  EXPECT_EQ(Entries()[0], "Short");
}

// The field takes the entry's whole text first; the 255 characters limit only what is typed.
TEST_F(EditingTest, EntryLongerThanTheTypingLimitStaysWhole) {
  const std::string longer(300, 'x');
  form->CheckListBox1->SetEntryText(1, longer);
  ClickEntry(1);
  QString field;
  desktop.promptAnswers.push_back([&](TInputDialog& dialog) {
    field = dialog.Input()->text();
    return PressOk(dialog);
  });
  PressKey(Qt::Key_Return);
  EXPECT_EQ(field, QString::fromStdString(longer));
  EXPECT_EQ(form->CheckListBox1->EntryText(1), longer);

  desktop.promptAnswers.push_back([](TInputDialog& dialog) {
    dialog.show();
    // End clears the selection; otherwise "yz" would replace the text instead of being refused at
    // its end.
    QTest::keyClick(dialog.Input(), Qt::Key_End);
    QTest::keyClicks(dialog.Input(), "yz");  // the text is as long as it may be already
    QTest::keyClick(dialog.Input(), Qt::Key_Return);
    return dialog.result();
  });
  PressKey(Qt::Key_Return);
  EXPECT_EQ(form->CheckListBox1->EntryText(1), longer);

  desktop.promptAnswers.push_back(Type(QString(300, 'w')));  // typing replaces it: 255 at most
  PressKey(Qt::Key_Return);
  EXPECT_EQ(form->CheckListBox1->EntryText(1), std::string(255, 'w'));
}

// The prompt line shows the entry as it is: never as rich text, never an ampersand taken for a
// shortcut. It looks exactly like a plain label holding the same text.
TEST_F(EditingTest, PromptShowsTheEntryLiterally) {
  // Tags would vanish if taken as rich text, and as a shortcut marker "&" would disappear and "&&"
  // shrink to a single one.
  for (const char* entry : {"<b>bold</b>", "R&D", "a&&b", "<i>x</i> & <br>y"}) {
    SCOPED_TRACE(entry);
    form->CheckListBox1->SetEntryText(2, entry);
    ClickEntry(2);
    desktop.promptAnswers.push_back([&](TInputDialog& dialog) {
      dialog.show();
      QLabel* label = dialog.Prompt();
      const QString literal = QString("Edit word '") + entry + "':";
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_EQ(label->text(), literal);
      // Font, alignment, size and background are made equal, so any difference between the two
      // images can only come from how the text is drawn.
      QLabel reference(literal);
      reference.setTextFormat(Qt::PlainText);
      reference.setFont(label->font());
      reference.setAlignment(label->alignment());
      reference.resize(label->size());
      label->setAutoFillBackground(true);  // both on the same background
      reference.setAutoFillBackground(true);
      EXPECT_TRUE(label->grab().toImage() == reference.grab().toImage());
      // Rejecting leaves the entry alone, and the next round sets row 2 afresh.
      return QDialog::Rejected;
    });
    PressKey(Qt::Key_Return);
  }
}

}  // namespace
}  // namespace velmora::testing
