// SPDX-License-Identifier: MIT
// Accessibility of both builds: every control has a name assistive technology can read out,
// and the road of a typical use can be walked with the keyboard alone, following the tab
// order: Tab to a control, Space to press a button or tick a word, arrows to move in the
// list, Enter to edit a word, Delete (or the "Delete word" button) to delete one. A screen
// reader hears every change of tick, tells ticked and unticked entries apart, and reads the
// counts with the controls they count for.
//
// The events assistive technology would get are recorded by an update handler. Qt sends them
// only while accessibility is active, which on the offscreen platform nothing but the
// platform's own switch turns on: the one use of Qt's private headers here.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <functional>
#include <set>

#include "Builds.h"
#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// One accessibility event as assistive technology receives it, with what the object it is
// about says at that moment.
struct TAccessibleRecord {
  QAccessible::Event type;
  QObject* object;
  int child;
  QAccessible::State changed;  // StateChanged only
  QAccessible::Role role;
  QString name;
  QString description;
  QAccessible::State state;
  QAccessible::Role parentRole;
};

std::vector<TAccessibleRecord> records;

void Record(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::StateChanged:
    case QAccessible::Focus:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ObjectShow:
      break;
    default:
      return;  // others may be about objects that are going away
  }
  TAccessibleRecord record{event->type(), event->object(), event->child(), {}, {}, {}, {}, {}, {}};
  if (event->type() == QAccessible::StateChanged)
    record.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  if (QAccessibleInterface* about = event->accessibleInterface()) {
    record.role = about->role();
    record.name = about->text(QAccessible::Name);
    record.description = about->text(QAccessible::Description);
    record.state = about->state();
    if (QAccessibleInterface* parent = about->parent()) record.parentRole = parent->role();
  }
  records.push_back(record);
}

class AccessibilityTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    records.clear();
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(Record);
    Start(GetParam().build());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void TearDown() override {
    WindowTest::TearDown();
    QAccessible::installUpdateHandler(nullptr);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    records.clear();
  }

  static QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
  }
  QAccessibleInterface* List() const { return Accessible(form->CheckListBox1); }

  // The "checked" state changes announced for entries of the result list, by row.
  std::vector<const TAccessibleRecord*> TickEvents() const {
    std::vector<const TAccessibleRecord*> ticks;
    for (const TAccessibleRecord& record : records)
      if (record.type == QAccessible::StateChanged && record.changed.checked &&
          record.object == form->CheckListBox1)
        ticks.push_back(&record);
    return ticks;
  }

  bool IsFullBuild() const { return !GetParam().is05; }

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
      {form->BitBtn1, "View dictionary file"},   {form->BitBtn2, "View file to compare"},
      {form->CheckListBox1, "Unknown words"},    {form->Button1, "Choose dictionary file"},
      {form->Button2, "Choose file to compare"}, {form->Edit1, "Dictionary file"},
      {form->Edit2, "File to compare"},          {form->Button6, "Add and save"},
      {form->GroupBox1, "Velmora file"},         {form->Label3, "0 of 0 items selected"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.widget->objectName().toStdString());
    EXPECT_EQ(AccessibleText(row.widget, QAccessible::Name), row.name);
  }
  // The two look-alike picture buttons say which file they open, and keep their hints.
  EXPECT_TRUE(AccessibleText(form->BitBtn1, QAccessible::Description).contains("dictionary"));
  EXPECT_TRUE(AccessibleText(form->BitBtn2, QAccessible::Description).contains("compare"));
  const TFormBuild build = GetParam().build();
  EXPECT_EQ(form->BitBtn1->toolTip(), build.Control("BitBtn1").hint);
  EXPECT_EQ(form->BitBtn2->toolTip(), build.Control("BitBtn2").hint);
  EXPECT_EQ(form->BitBtn1->toolTip(), IsFullBuild() ? "View file in Notepad" : "");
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

// Each way of changing ticks announces the new state of the entry under the focus frame (the
// current entry, here "beta") and of every entry assistive technology has been shown (here
// "alpha"), no others: a bulk change of a long list costs no more than the entries on view.
TEST_P(AccessibilityTest, EveryChangeOfTickIsAnnounced) {
  const struct {
    const char* name;
    bool untickFirst;  // untick "beta" before, so that the action changes it back
    std::function<void()> act;
    bool bulk;
  } rows[] = {
      {"Space", false, [this] { PressKey(Qt::Key_Space); }, false},
      {"Space again", true, [this] { PressKey(Qt::Key_Space); }, false},
      {"click on the tick box", false, [this] { ClickCheckBox(1); }, false},
      {"Select all", true, [this] { Click(form->Button3); }, true},
      {"Deselect all", false, [this] { Click(form->Button4); }, true},
      {"Invert", false, [this] { Click(form->Button5); }, true},
  };
  CompareWords("one", "alpha beta gamma");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Click(form->Button3);  // all ticked
    ClickEntry(1);         // "beta" is the current entry
    if (row.untickFirst) PressKey(Qt::Key_Space);
    ASSERT_EQ(List()->child(0)->text(QAccessible::Name), "alpha");  // shown to the reader
    const bool before = Ticks()[1];
    records.clear();

    row.act();

    ASSERT_NE(Ticks()[1], before) << "the action changes the tick of \"beta\"";
    std::set<int> announced;
    for (const TAccessibleRecord* tick : TickEvents()) {
      announced.insert(tick->child);
      SCOPED_TRACE(tick->name.toStdString());
      EXPECT_EQ(tick->role, QAccessible::CheckBox);
      EXPECT_EQ(tick->name, Entries()[tick->child]);
      EXPECT_EQ(bool(tick->state.checked), bool(Ticks()[tick->child]));
    }
    const std::set<int> expected = row.bulk ? std::set<int>{0, 1} : std::set<int>{1};
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(TickEvents().size(), announced.size()) << "one event per entry";
  }
}

// Assistive technology that starts after the user selected an entry has never been shown that
// entry: Space on it is announced all the same, as the new state of the entry under the focus
// frame, once.
TEST_P(AccessibilityTest, TickOfAnEntryNotShownYetIsAnnounced) {
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  platform->setActive(false);
  CompareWords("one", "alpha beta gamma");
  ClickEntry(1);  // "beta", while no assistive technology listens
  ASSERT_EQ(form->CheckListBox1->currentIndex().row(), 1);
  platform->setActive(true);
  records.clear();

  PressKey(Qt::Key_Space);

  ASSERT_EQ(Ticks(), std::vector<bool>({true, false, true}));
  const std::vector<const TAccessibleRecord*> ticks = TickEvents();
  ASSERT_EQ(ticks.size(), 1u) << "one announcement, for the entry Space toggled";
  EXPECT_EQ(ticks[0]->child, 1);
  EXPECT_EQ(ticks[0]->role, QAccessible::CheckBox);
  EXPECT_EQ(ticks[0]->name, "beta");
  EXPECT_FALSE(ticks[0]->state.checked);
  EXPECT_TRUE(ticks[0]->state.focused);
}

// Ticked and unticked entries are both tick boxes: their state says whether they are ticked.
// "Toggle" ticks and unticks as the user does, counter included.
TEST_P(AccessibilityTest, EntriesAreTickBoxesTickedOrNot) {
  CompareWords("one", "alpha beta gamma");
  ClickCheckBox(1);  // "beta" unticked
  QAccessibleInterface* list = List();
  ASSERT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* entry = list->child(i);
    ASSERT_NE(entry, nullptr);
    SCOPED_TRACE(Entries()[i].toStdString());
    EXPECT_EQ(entry->text(QAccessible::Name), Entries()[i]);
    EXPECT_EQ(entry->role(), QAccessible::CheckBox);
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_EQ(bool(entry->state().checked), bool(Ticks()[i]));
    EXPECT_EQ(entry->parent(), list);
    EXPECT_EQ(list->indexOfChild(entry), i);
    EXPECT_EQ(list->child(i), entry) << "one interface per entry";
  }
  EXPECT_FALSE(list->child(1)->state().checked);
  EXPECT_TRUE(list->child(1)->state().focused) << "the current entry";

  QAccessibleActionInterface* action = list->child(2)->actionInterface();
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  action->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(Ticks(), std::vector<bool>({true, false, false}));
  EXPECT_EQ(Counter(), "1 of 3 items selected");
  EXPECT_FALSE(list->child(2)->state().checked);
}

// An entry keeps its interface while rows above it go; a corrected word is announced by its
// new name; an entry that is gone answers no more.
TEST_P(AccessibilityTest, EntriesFollowDeletionsAndEdits) {
  CompareWords("one", "alpha beta gamma");
  QAccessibleInterface* list = List();
  QAccessibleInterface* gamma = list->child(2);
  const QAccessible::Id gammaId = QAccessible::uniqueId(gamma);
  const QAccessible::Id alphaId = QAccessible::uniqueId(list->child(0));
  ClickEntry(0);
  Click(form->Button9);  // deletes "alpha"
  ASSERT_EQ(Entries(), QStringList({"beta", "gamma"}));
  EXPECT_EQ(list->childCount(), 2);
  EXPECT_EQ(list->child(1), gamma);
  EXPECT_EQ(list->indexOfChild(gamma), 1);
  EXPECT_EQ(gamma->text(QAccessible::Name), "gamma");
  EXPECT_EQ(QAccessible::accessibleInterface(alphaId), nullptr) << "the deleted entry's";
  EXPECT_EQ(QAccessible::uniqueId(list->child(1)), gammaId);

  ClickEntry(1);
  records.clear();
  desktop.promptAnswers.push_back(Type("Gamma ray"));
  Click(form->Button10);
  ASSERT_EQ(Entries(), QStringList({"beta", "Gamma ray"}));
  bool renamed = false;
  for (const TAccessibleRecord& record : records)
    renamed |= record.type == QAccessible::NameChanged && record.object == form->CheckListBox1 &&
               record.child == 1 && record.name == "Gamma ray";
  EXPECT_TRUE(renamed) << "a name change for the corrected entry";
  EXPECT_EQ(gamma->text(QAccessible::Name), "Gamma ray");

  CompareWords("one", "delta");  // a new comparison replaces every entry
  EXPECT_EQ(QAccessible::accessibleInterface(gammaId), nullptr);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name), "delta");
}

// Tabbing into the list puts the reader on the entry under the focus frame, last, so that the
// tick changes that follow are the focused object's.
TEST_P(AccessibilityTest, TabbingIntoTheListFocusesTheCurrentEntry) {
  CompareWords("one", "alpha beta gamma");
  records.clear();
  TabTo("CheckListBox1");
  QCoreApplication::processEvents();
  const TAccessibleRecord* focus = nullptr;
  for (const TAccessibleRecord& record : records)
    if (record.type == QAccessible::Focus) focus = &record;
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->object, form->CheckListBox1);
  EXPECT_EQ(focus->child, 0);
  EXPECT_EQ(focus->role, QAccessible::CheckBox);
  EXPECT_EQ(focus->name, "alpha");
  EXPECT_TRUE(focus->state.focused);
}

// Each counter is "label for" the control it counts for, whose description starts with the
// count and follows it; the control keeps its name. The list is labelled by its counter.
TEST_P(AccessibilityTest, CountersDescribeTheControlsTheyCount) {
  const struct {
    TLabel* label;
    QWidget* control;
    const char* name;
    const char* before;
    const char* after;
  } rows[] = {
      {form->Label1, form->Edit1, "Dictionary file", "No file loaded", "2 items found"},
      {form->Label2, form->Edit2, "File to compare", "No file loaded", "4 items found"},
      {form->Label3, form->CheckListBox1, "Unknown words", "0 of 0 items selected",
       "3 of 3 items selected"},
  };
  auto check = [&](bool compared) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.label->objectName().toStdString());
      const QString count = compared ? row.after : row.before;
      EXPECT_EQ(AccessibleText(row.label, QAccessible::Name), count);
      EXPECT_TRUE(AccessibleText(row.control, QAccessible::Description).startsWith(count))
          << AccessibleText(row.control, QAccessible::Description).toStdString();
      EXPECT_EQ(AccessibleText(row.control, QAccessible::Name), row.name);
      bool related = false;
      for (const auto& [target, relation] : Accessible(row.label)->relations(QAccessible::Labelled))
        related |= target == Accessible(row.control) && relation == QAccessible::Labelled;
      EXPECT_TRUE(related) << "label for " << row.name;
      // Only the list, whose entry takes the focus, is labelled by its counter: a screen
      // reader reads the count for the list around the entry, and the edit boxes' names. An
      // empty list takes the focus itself, and is read by its name and its description.
      bool labelled = false;
      for (const auto& [label, relation] : Accessible(row.control)->relations(QAccessible::Label))
        labelled |= label == Accessible(row.label) && relation == QAccessible::Label;
      EXPECT_EQ(labelled, row.control == form->CheckListBox1 && compared);
    }
  };
  check(false);
  CompareWords("one two", "alpha one beta gamma");
  check(true);
  EXPECT_EQ(AccessibleText(form->CheckListBox1, QAccessible::Description),
            "3 of 3 items selected. Ticked words are added to the dictionary file");

  ClickCheckBox(0);
  records.clear();
  ClickCheckBox(1);
  EXPECT_EQ(AccessibleText(form->CheckListBox1, QAccessible::Description),
            "1 of 3 items selected. Ticked words are added to the dictionary file");
  bool announced = false;
  for (const TAccessibleRecord& record : records)
    announced |= record.type == QAccessible::DescriptionChanged &&
                 record.object == form->CheckListBox1 && record.child == -1 &&
                 record.description.startsWith("1 of 3 items selected");
  EXPECT_TRUE(announced) << "the list's new description is announced";
}

// A screen reader reads out a changed name only of the control it is on. A count that changes
// while the user is elsewhere (on the button that loaded a file, on "Add and save") is shown as
// a notification inside the counter, a status bar, once per action, with the text the counter
// has when the action is done. Not while the focus is on the control it counts for: the user
// hears the change there.
TEST_P(AccessibilityTest, ChangedCountsAreAnnouncedOnce) {
  // The counts announced since the last call, as "Label1: 2 items found".
  auto announced = [] {
    QCoreApplication::processEvents();
    QStringList said;
    for (const TAccessibleRecord& record : records) {
      // (Qt itself tells of a label that is shown, as the label, child -1.)
      if (record.type != QAccessible::ObjectShow || !qobject_cast<TLabel*>(record.object) ||
          record.child != 0)
        continue;
      EXPECT_EQ(record.role, QAccessible::Notification);
      EXPECT_EQ(record.parentRole, QAccessible::StatusBar);
      EXPECT_EQ(record.name, static_cast<TLabel*>(record.object)->text());
      said << record.object->objectName() + ": " + record.name;
    }
    records.clear();
    return said;
  };
  const auto dictionary = File("known words.txt", "one two");
  const auto text = File("new text.txt", "alpha one beta gamma");
  announced();

  desktop.fileChoices.push_back(QStringFromPath(dictionary));
  Click(form->Button1);
  EXPECT_EQ(announced(), QStringList({"Label1: 2 items found"}));

  desktop.fileChoices.push_back(QStringFromPath(text));
  Click(form->Button2);
  EXPECT_EQ(announced(), QStringList({"Label2: 4 items found", "Label3: 3 of 3 items selected"}));

  Click(form->Button4);  // "Deselect all"
  EXPECT_EQ(announced(), QStringList({"Label3: 0 of 3 items selected"}));

  ClickEntry(0);
  records.clear();
  PressKey(Qt::Key_Space);  // in the list: the reader says "checked" for the entry
  ASSERT_EQ(Counter(), "1 of 3 items selected");
  EXPECT_EQ(announced(), QStringList());

  // "Add and save" puts the focus on the emptied list, which a screen reader reads with its
  // description, "0 of 0 items selected. ...": the counter is not announced on top of it.
  Click(form->Button6);
  ASSERT_EQ(Focused(), "CheckListBox1");
  EXPECT_TRUE(AccessibleText(form->CheckListBox1, QAccessible::Description)
                  .startsWith("0 of 0 items selected"));
  EXPECT_EQ(announced(), QStringList({"Label1: 3 items found"}));

  // While another window is active (as while a file dialog is closing), the count waits
  // until its window is active again: it comes after what is said about the window then.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  desktop.fileChoices.push_back(QStringFromPath(text));
  Click(form->Button2);
  EXPECT_EQ(announced(), QStringList());
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(announced(), QStringList({"Label2: 4 items found", "Label3: 2 of 2 items selected"}));

  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
  desktop.fileChoices.push_back(QStringFromPath(dictionary));
  Click(form->Button1);
  EXPECT_EQ(announced(), QStringList()) << "nothing while no assistive technology listens";
}

INSTANTIATE_TEST_SUITE_P(Builds, AccessibilityTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace velmora::testing
