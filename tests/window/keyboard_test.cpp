// SPDX-License-Identifier: MIT
// Enter and the keypad's Enter on the window's controls: the focused push button is pressed,
// as Space presses it; in the result list Enter edits the selected word.
#include <QApplication>
#include <QTest>

#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

struct EnterKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
void PrintTo(const EnterKey& k, std::ostream* os) { *os << k.name; }

class EnterKeyTest : public WindowTest, public ::testing::WithParamInterface<EnterKey> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // Gives `widget` the keyboard focus, as Tab does, and presses the key there.
  void PressOn(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, GetParam().key, GetParam().modifiers);
  }
};

TEST_P(EnterKeyTest, PressesTheFocusedButton) {
  CompareWords("one", "two three four");
  Click(form->Button4);
  PressOn(form->Button3);  // "Select all"
  EXPECT_EQ(Counter(), "3 of 3 items selected");

  PressOn(form->Button8);  // "About"
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.contains("20. 11. 2009"));

  desktop.fileChoices.push_back(QString());  // the dialog opens; cancelled
  PressOn(form->Button2);
  EXPECT_EQ(desktop.fileDialogs.size(), 3u);

  PressOn(form->Button6);  // "Add and save", which disables itself
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one two three four");
  ASSERT_FALSE(form->Button6->isEnabled());
  QTest::keyClick(form->Button6, GetParam().key, GetParam().modifiers);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "one two three four");
  EXPECT_TRUE(desktop.Errors().isEmpty()) << desktop.Errors().join("|").toStdString();
}

TEST_P(EnterKeyTest, EditsTheSelectedWordInTheList) {
  CompareWords("one", "two three");
  ClickEntry(1);
  desktop.promptAnswers.push_back(Type("Three"));
  PressOn(form->CheckListBox1);
  EXPECT_EQ(desktop.prompts, std::vector<std::string>({"Edit word 'three':"}));
  EXPECT_EQ(Entries(), QStringList({"two", "Three"}));
  EXPECT_EQ(Counter(), "2 of 2 items selected");
}

const EnterKey kEnterKeys[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
};

INSTANTIATE_TEST_SUITE_P(Keys, EnterKeyTest, ::testing::ValuesIn(kEnterKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The keys after "Add and save" ----

// "Add and save" disables itself. Whether it was clicked or pressed from the keyboard, the next
// Enter, keypad Enter or Space goes where it does nothing: the window stays open, no button
// is pressed, and no button the user has not moved to is drawn as the default.
class AfterAddAndSaveTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // A key pressed on the keyboard: the window delivers it to the control with the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->windowHandle(), key, modifiers);
  }
};

TEST_P(AfterAddAndSaveTest, EnterOrSpaceAfterwardsDoesNothing) {
  const struct {
    const char* name;
    Qt::Key key;  // Qt::Key_unknown: a click with the mouse
    Qt::KeyboardModifiers modifiers;
  } presses[] = {
      {"Click", Qt::Key_unknown, Qt::NoModifier},
      {"Space", Qt::Key_Space, Qt::NoModifier},
      {"Enter", Qt::Key_Return, Qt::NoModifier},
      {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
  };
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } thenKeys[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier},
      {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
      {"Space", Qt::Key_Space, Qt::NoModifier},
  };
  std::string known = "known", word = "w";
  for (const auto& press : presses) {
    for (const auto& then : thenKeys) {
      SCOPED_TRACE(std::string(press.name) + " on \"Add and save\", then " + then.name);
      word += 'x';  // a new word each time
      CompareWords(known, word);
      ASSERT_TRUE(form->Button6->isEnabled());
      if (press.key == Qt::Key_unknown) {
        Click(form->Button6);
      } else {
        form->Button6->setFocus(Qt::TabFocusReason);
        Press(press.key, press.modifiers);
      }
      ASSERT_EQ(ReadBytes(Folder() / "known words.txt"), known + " " + word);
      known += " " + word;
      QWidget* focus = QApplication::focusWidget();
      EXPECT_TRUE(focus == nullptr || focus == form->CheckListBox1)
          << "the focus is on " << focus->objectName().toStdString();
      for (QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();

      Press(then.key, then.modifiers);
      Press(then.key, then.modifiers);  // a double press, a key repeat
      EXPECT_TRUE(form->isVisible()) << "the window stays open";
      EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), known);
      EXPECT_EQ(Counter(), "0 of 0 items selected");
      EXPECT_TRUE(desktop.boxes.empty());
      EXPECT_TRUE(desktop.prompts.empty());
      if (!form->isVisible()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, AfterAddAndSaveTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
