// SPDX-License-Identifier: MIT
// Accessibility of both builds: every control has a name assistive technology can read out,
// and the road of a typical use can be walked with the keyboard alone, following the tab
// order: Tab to a control, Space to press a button or tick a word, arrows to move in the
// list, Enter to edit a word, Delete (or the "Delete word" button) to delete one.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "Builds.h"
#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

class AccessibilityTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  static QString Focused() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString("(none)");
  }

  // A key pressed where the keyboard focus is, as the user presses it.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the keyboard focus";
    QTest::keyClick(focus, key, modifiers);
  }

  // Presses Tab until `name` has the focus; fails when a whole round does not reach it.
  static void TabTo(const QString& name) {
    for (int presses = 0; presses < 40 && Focused() != name; ++presses) Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), name) << "Tab never reaches " << name.toStdString();
  }

  static QString AccessibleText(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(which) : QString();
  }
};

TEST_P(AccessibilityTest, EveryControlHasAnAccessibleName) {
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith("qt_")) continue;  // parts of Qt's own widgets
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(AccessibleText(widget, QAccessible::Name).isEmpty());
  }
  const struct {
    QWidget* widget;
    const char* name;
  } rows[] = {
      {form->BitBtn1, "View file in Notepad"},   {form->BitBtn2, "View file in Notepad"},
      {form->CheckListBox1, "Unknown words"},    {form->Button1, "Choose dictionary file"},
      {form->Button2, "Choose file to compare"}, {form->Edit1, "Dictionary file"},
      {form->Edit2, "File to compare"},          {form->Button6, "Add and save"},
      {form->GroupBox1, "Velmora file"},         {form->Label3, "0 of 0 items selected"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.widget->objectName().toStdString());
    EXPECT_EQ(AccessibleText(row.widget, QAccessible::Name), row.name);
  }
  // The two look-alike picture buttons are told apart by their descriptions.
  EXPECT_NE(AccessibleText(form->BitBtn1, QAccessible::Description),
            AccessibleText(form->BitBtn2, QAccessible::Description));
  EXPECT_TRUE(AccessibleText(form->BitBtn1, QAccessible::Description).contains("dictionary"));
}

TEST_P(AccessibilityTest, LabelsReadOutWhatTheyShowNow) {
  CompareWords("one two", "three four");
  EXPECT_EQ(AccessibleText(form->Label1, QAccessible::Name), "2 items found");
  EXPECT_EQ(AccessibleText(form->Label3, QAccessible::Name), "2 of 2 items selected");
}

TEST_P(AccessibilityTest, TabAndShiftTabVisitEveryEnabledControlOnce) {
  CompareWords("one", "two three");  // enables "Add and save"
  TabTo("Button1");
  QStringList forward{Focused()};
  for (Press(Qt::Key_Tab); Focused() != "Button1" && forward.size() < 40; Press(Qt::Key_Tab))
    forward << Focused();
  QStringList backward{Focused()};
  for (Press(Qt::Key_Tab, Qt::ShiftModifier); Focused() != "Button1" && backward.size() < 40;
       Press(Qt::Key_Tab, Qt::ShiftModifier))
    backward.prepend(Focused());
  backward.prepend(backward.takeLast());

  QStringList expected;
  for (QWidget* widget : form->findChildren<QWidget*>())
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
        widget->isVisibleTo(form.get()) && !widget->objectName().startsWith("qt_"))
      expected << widget->objectName();
  QStringList visited = forward;
  visited.sort();
  expected.sort();
  EXPECT_EQ(visited, expected) << "every enabled control, each once";
  EXPECT_EQ(backward, forward) << "Shift+Tab walks the same round backwards";
}

TEST_P(AccessibilityTest, TypicalUseWithTheKeyboardAlone) {
  const auto dictionary = File("known words.txt", "one two");
  const auto text = File("new text.txt", "alpha one beta gamma two delta");

  TabTo("Button1");
  desktop.fileChoices.push_back(QStringFromPath(dictionary));
  Press(Qt::Key_Space);
  EXPECT_EQ(form->Label1->text(), "2 items found");

  TabTo("Button2");
  desktop.fileChoices.push_back(QStringFromPath(text));
  Press(Qt::Key_Space);
  ASSERT_EQ(Entries(), QStringList({"alpha", "beta", "gamma", "delta"}));

  TabTo("CheckListBox1");  // the focus frame lies on "alpha"
  Press(Qt::Key_Space);    // unticks it
  EXPECT_EQ(Counter(), "3 of 4 items selected");
  Press(Qt::Key_Down);  // selects "beta"
  EXPECT_EQ(Selected(), 1);
  desktop.promptAnswers.push_back(Type("Bravo"));
  Press(Qt::Key_Return);  // edits "beta"
  Press(Qt::Key_Down);    // selects "gamma"
  ASSERT_EQ(Selected(), 2);
  if (!GetParam().is05) {
    Press(Qt::Key_Delete);
  } else {
    TabTo("Button9");  // the 0.5 build deletes by the button only
    Press(Qt::Key_Space);
  }
  EXPECT_EQ(Entries(), QStringList({"alpha", "Bravo", "delta"}));
  EXPECT_EQ(Counter(), "2 of 3 items selected");

  TabTo("Button6");
  Press(Qt::Key_Space);
  EXPECT_EQ(ReadBytes(dictionary), "one two  Bravo delta");
  EXPECT_EQ(form->Label1->text(), "4 items found");
  EXPECT_TRUE(desktop.Errors().isEmpty()) << desktop.Errors().join("|").toStdString();

  TabTo("Button7");
  Press(Qt::Key_Space);
  EXPECT_FALSE(form->isVisible()) << "\"Cancel and exit\" closed the window";
}

TEST_P(AccessibilityTest, ViewButtonsAndAboutWorkFromTheKeyboard) {
  CompareWords("one", "two");
  TabTo("BitBtn1");
  Press(Qt::Key_Space);
  TabTo("BitBtn2");
  Press(Qt::Key_Space);
  ASSERT_EQ(desktop.opened.size(), 2u);
  EXPECT_EQ(desktop.opened[0].filename(), "known words.txt");
  EXPECT_EQ(desktop.opened[1].filename(), "new text.txt");

  TabTo("Button8");
  Press(Qt::Key_Space);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.contains("20. 11. 2009"));
}

INSTANTIATE_TEST_SUITE_P(Builds, AccessibilityTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace velmora::testing
