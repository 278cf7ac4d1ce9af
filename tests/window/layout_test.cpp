// SPDX-License-Identifier: MIT
// The window as the user first sees it: every control's kind, parent, place, size, text, hint
// and focus order, for both builds, checked against tables written out here.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "Application.h"
#include "Builds.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

struct Row {
  const char* name;
  const char* kind;
  const char* parent;
  QRect geometry;  // width and height 0: sized to the text
  const char* text;
  const char* hint;
  int tab;  // -1: takes no place in the focus order
};

const char kViewHint[] = "View file in Notepad";

std::vector<Row> FullTable() {
  return {
      {"GroupBox1",
       "QGroupBox",
       "Form1",
       {16, 16, 353, 81},
       "Velmora file",
       "Choose your dictionary file (file which contains words you already know)",
       0},
      {"Edit1", "QLineEdit", "GroupBox1", {16, 24, 169, 21}, "", "", 1},
      {"Button1", "QPushButton", "GroupBox1", {192, 24, 65, 25}, "...", "", 0},
      {"BitBtn1", "velmora::TBitBtn", "GroupBox1", {264, 24, 41, 25}, "", kViewHint, 2},
      {"Label1", "velmora::TLabel", "GroupBox1", {16, 56, 0, 0}, "No file loaded", "", -1},
      {"GroupBox2",
       "QGroupBox",
       "Form1",
       {16, 112, 353, 81},
       "File to compare",
       "Choose file for searching unknown words",
       1},
      {"Edit2", "QLineEdit", "Form1", {32, 136, 169, 21}, "", "", 2},
      {"Button2", "QPushButton", "GroupBox2", {192, 24, 65, 25}, "...", "", 0},
      {"BitBtn2", "velmora::TBitBtn", "GroupBox2", {264, 24, 41, 25}, "", kViewHint, 1},
      {"Label2", "velmora::TLabel", "GroupBox2", {16, 56, 0, 0}, "No file loaded", "", -1},
      {"CheckListBox1", "velmora::TCheckListBox", "Form1", {16, 208, 217, 201}, "", "", 3},
      {"Button3", "QPushButton", "Form1", {248, 208, 105, 33}, "Select all", "", 4},
      {"Button4", "QPushButton", "Form1", {248, 248, 105, 33}, "Deselect all", "", 5},
      {"Button5", "QPushButton", "Form1", {248, 288, 105, 33}, "Invert", "", 6},
      {"Button10",
       "QPushButton",
       "Form1",
       {248, 328, 105, 33},
       "Edit word",
       "Keyboard shortcut: [Enter]",
       12},
      {"Button9",
       "QPushButton",
       "Form1",
       {248, 368, 105, 33},
       "Delete word",
       "Keyboard shortcut: [Delete]",
       10},
      {"Label3", "velmora::TLabel", "Form1", {19, 412, 0, 0}, "0 of 0 items selected", "", -1},
      {"Button6",
       "QPushButton",
       "Form1",
       {8, 448, 113, 41},
       "Add and save",
       "Save thicked words in Velmora file and save.",
       7},
      {"Button7", "QPushButton", "Form1", {136, 448, 113, 41}, "Cancel and exit", "", 8},
      {"Button8", "QPushButton", "Form1", {264, 448, 113, 41}, "About", "", 9},
  };
}

std::vector<Row> Table05() {
  std::vector<Row> rows = FullTable();
  auto row = [&](const char* name) -> Row& {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const Row& r) { return std::string(r.name) == name; });
  };
  row("GroupBox1").hint =
      "Choose file containing words you already know. Words included in this file will not be "
      "shown in comparison result.";
  for (const char* name : {"GroupBox2", "BitBtn1", "BitBtn2", "Button6", "Button9", "Button10"})
    row(name).hint = "";
  row("Button2") = {"Button2", "QPushButton", "Form1", {208, 136, 65, 25}, "...", "", 3};
  row("BitBtn1") = {"BitBtn1", "velmora::TBitBtn", "Form1", {280, 40, 41, 25}, "", "", 12};
  row("BitBtn2") = {"BitBtn2", "velmora::TBitBtn", "Form1", {280, 136, 41, 25}, "", "", 13};
  const std::map<std::string, int> tabs = {
      {"GroupBox1", 0}, {"GroupBox2", 1}, {"Edit2", 2},    {"CheckListBox1", 4},
      {"Button3", 5},   {"Button4", 6},   {"Button5", 7},  {"Button6", 8},
      {"Button7", 9},   {"Button8", 10},  {"Button9", 11}, {"Button10", 15}};
  for (const auto& [name, tab] : tabs) row(name.c_str()).tab = tab;
  return rows;
}

struct BuildCase {
  const char* name;
  TFormBuild (*build)();
  std::vector<Row> (*table)();
  const char* title;
  QPoint position;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

const BuildCase kBuilds[] = {
    {"Full", FullBuild, FullTable, "Velmora", {437, 114}},
    {"Velmora05", Unit1Build, Table05, "Velmora 0.5", {442, 81}},
};

// The focusable controls in the order Tab walks them: the window's children by tab place,
// each followed by its own children by theirs.
std::vector<std::string> FocusOrder(const std::vector<Row>& rows, const std::string& parent) {
  std::vector<const Row*> children;
  for (const Row& row : rows)
    if (row.parent == parent && row.tab >= 0) children.push_back(&row);
  std::sort(children.begin(), children.end(),
            [](const Row* a, const Row* b) { return a->tab < b->tab; });
  std::vector<std::string> order;
  for (const Row* child : children) {
    if (std::string(child->kind) != "QGroupBox") order.push_back(child->name);
    for (std::string& name : FocusOrder(rows, child->name)) order.push_back(std::move(name));
  }
  return order;
}

class LayoutTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }
};

TEST_P(LayoutTest, WindowHasItsTitlePlaceAndFixedSize) {
  EXPECT_EQ(form->windowTitle(), GetParam().title);
  EXPECT_EQ(TApplication::Title(), GetParam().title);
  EXPECT_EQ(form->pos(), GetParam().position);
  EXPECT_EQ(form->size(), QSize(386, 502));
  EXPECT_EQ(form->minimumSize(), QSize(386, 502));
  EXPECT_EQ(form->maximumSize(), QSize(386, 502));
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
#ifdef _WIN32
  // Windows' TrueType face for "MS Sans Serif", found among the system's fonts.
  EXPECT_EQ(form->font().families(), QStringList({"Microsoft Sans Serif", "MS Sans Serif"}));
  EXPECT_EQ(QFontInfo(form->font()).family(), "Microsoft Sans Serif");
#else
  EXPECT_EQ(form->font().family(), "MS Sans Serif");
#endif
  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_TRUE(form->windowIcon().availableSizes().contains(QSize(32, 32)));
}

TEST_P(LayoutTest, EveryControlMatchesTheTable) {
  for (const Row& row : GetParam().table()) {
    SCOPED_TRACE(row.name);
    auto* widget = form->findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
    EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->pos(), row.geometry.topLeft());
    EXPECT_EQ(widget->toolTip(), row.hint);
    QString text;
    if (auto* box = qobject_cast<QGroupBox*>(widget))
      text = box->title();
    else if (auto* button = qobject_cast<QPushButton*>(widget))
      text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      text = edit->text();
    EXPECT_EQ(text, row.text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Labels are sized to their text, so all of it shows.
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
      EXPECT_GE(label->height(), label->fontMetrics().height());
    } else {
      EXPECT_EQ(widget->size(), row.geometry.size());
    }
    EXPECT_EQ(widget->isEnabled(), std::string(row.name) != "Button6");
  }
}

// In the window's own font, after a comparison with long counts.
TEST_P(LayoutTest, NoTextIsCutOff) {
  CompareWords("one two", "three four five");
  form->Label1->SetCaption("1000000 items found");
  form->Label2->SetCaption("1000000 items found");
  form->Label3->SetCaption("1000000 of 1000000 items selected");
  ExpectNoTextCutOff(*form);
}

TEST_P(LayoutTest, TabWalksTheControlsInTheirTabPlaces) {
  std::vector<std::string> expected = FocusOrder(GetParam().table(), "Form1");
  std::vector<std::string> walked;
  QWidget* widget = form.get();
  do {
    widget = widget->nextInFocusChain();
    if (widget != form.get() && widget->isWindow() == false &&
        (widget->focusPolicy() & Qt::TabFocus) && widget->window() == form.get() &&
        !widget->objectName().isEmpty())
      walked.push_back(widget->objectName().toStdString());
  } while (widget != form.get());
  EXPECT_EQ(walked, expected);
}

TEST_P(LayoutTest, ViewButtonsShowTheirPictureOnly) {
  for (TBitBtn* button : {form->BitBtn1, form->BitBtn2}) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->iconSize(), QSize(20, 20));
    EXPECT_TRUE(button->icon().availableSizes().contains(QSize(20, 20)));
  }
}

TEST_P(LayoutTest, StartsWithNothingLoaded) {
  EXPECT_EQ(form->Label1->text(), "No file loaded");
  EXPECT_EQ(form->Label2->text(), "No file loaded");
  EXPECT_TRUE(form->Edit1->text().isEmpty());
  EXPECT_TRUE(form->Edit2->text().isEmpty());
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_TRUE(form->Edit2->isReadOnly());
  EXPECT_EQ(Counter(), "0 of 0 items selected");
  EXPECT_FALSE(form->Button6->isEnabled());
  EXPECT_EQ(form->DictionaryList, nullptr);
  EXPECT_EQ(form->CompareList, nullptr);
}

TEST_P(LayoutTest, FileDialogsFirstShowTheProgramsFolder) {
  const QString folder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
  desktop.fileChoices = {QString(), QString()};
  Click(form->Button1);
  Click(form->Button2);
  ASSERT_EQ(desktop.fileDialogs.size(), 2u);
  for (const TShownFileDialog& shown : desktop.fileDialogs) EXPECT_EQ(shown.directory, folder);
}

TEST_P(LayoutTest, AboutShowsThreeLinesJoinedByLineFeedThenCarriageReturn) {
  Click(form->Button8);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const TShownBox& box = desktop.boxes[0];
  EXPECT_EQ(box.caption, GetParam().title);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  const QStringList lines = box.text.split("\n\r");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], "20. 11. 2009");
  EXPECT_FALSE(box.text.contains("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Builds, LayoutTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts grow, and a label grows with them rather than cutting its text off.
TEST_F(WindowTest, CountLabelsShowTheirWholeText) {
  Start();
  std::string words;
  for (int i = 0; i < 2050; ++i)
    words += "w" + std::string(1, 'a' + i % 26) + std::string(1, 'a' + i / 26 % 26) +
             std::string(1, 'a' + i / 676) + " ";
  ChooseDictionary(File("big.txt", words));
  ASSERT_EQ(form->Label1->text(), "2050 items found");
  EXPECT_GE(form->Label1->width(),
            form->Label1->fontMetrics().horizontalAdvance("2050 items found"));
}

}  // namespace
}  // namespace velmora::testing
