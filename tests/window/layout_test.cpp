// SPDX-License-Identifier: MIT
// The window as the user first sees it: every control's kind, parent, place, size, text, hint
// and focus order, for both builds, checked against tables written out here.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "Application.h"
#include "Builds.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// One expected control. FullTable writes the rows out, Table05 derives its own from them, and
// EveryControlMatchesTheTable looks up each named widget in the started window and compares it
// field by field.
struct Row {
  const char* name;
  // Class name handed to QObject::inherits, so the program's own classes need their namespace, and
  // a widget of a derived class matches too.
  const char* kind;
  const char* parent;
  // Relative to the parent, as QWidget::pos() is, so moving a control to another parent changes
  // these numbers even if it stays put in the window.
  QRect geometry;  // width and height 0: sized to the text
  const char* text;
  const char* hint;
};

const char kViewHint[] = "View file in Notepad";

// Edit2 belongs to the window although it lies over GroupBox2: the group's corner (16, 112) plus
// the offset (16, 24) that Edit1 has in its own group gives (32, 136).
std::vector<Row> FullTable() {
  return {
      {"GroupBox1",
       "QGroupBox",
       "Form1",
       {16, 16, 353, 81},
       "Velmora file",
       "Choose your dictionary file (file which contains words you already know)"},
      {"Edit1", "QLineEdit", "GroupBox1", {16, 24, 169, 21}, "", ""},
      {"Button1", "QPushButton", "GroupBox1", {192, 24, 65, 25}, "...", ""},
      {"BitBtn1", "velmora::TBitBtn", "GroupBox1", {264, 24, 41, 25}, "", kViewHint},
      {"Label1", "velmora::TLabel", "GroupBox1", {16, 56, 0, 0}, "No file loaded", ""},
      {"GroupBox2",
       "QGroupBox",
       "Form1",
       {16, 112, 353, 81},
       "File to compare",
       "Choose file for searching unknown words"},
      {"Edit2", "QLineEdit", "Form1", {32, 136, 169, 21}, "", ""},
      {"Button2", "QPushButton", "GroupBox2", {192, 24, 65, 25}, "...", ""},
      {"BitBtn2", "velmora::TBitBtn", "GroupBox2", {264, 24, 41, 25}, "", kViewHint},
      {"Label2", "velmora::TLabel", "GroupBox2", {16, 56, 0, 0}, "No file loaded", ""},
      {"CheckListBox1", "velmora::TCheckListBox", "Form1", {16, 208, 217, 201}, "", ""},
      {"Button3", "QPushButton", "Form1", {248, 208, 105, 33}, "Select all", ""},
      {"Button4", "QPushButton", "Form1", {248, 248, 105, 33}, "Deselect all", ""},
      {"Button5", "QPushButton", "Form1", {248, 288, 105, 33}, "Invert", ""},
      {"Button10",
       "QPushButton",
       "Form1",
       {248, 328, 105, 33},
       "Edit word",
       "Keyboard shortcut: [Enter]"},
      {"Button9",
       "QPushButton",
       "Form1",
       {248, 368, 105, 33},
       "Delete word",
       "Keyboard shortcut: [Delete]"},
      {"Label3", "velmora::TLabel", "Form1", {19, 412, 0, 0}, "0 of 0 items selected", ""},
      {"Button6",
       "QPushButton",
       "Form1",
       {8, 448, 113, 41},
       "Add and save",
       "Save thicked words in Velmora file and save."},
      {"Button7", "QPushButton", "Form1", {136, 448, 113, 41}, "Cancel and exit", ""},
      {"Button8", "QPushButton", "Form1", {264, 448, 113, 41}, "About", ""},
  };
}

// Starts from a copy of the full table and overwrites what differs, so a change to FullTable
// carries over to this build unless the row or hint is replaced here.
std::vector<Row> Table05() {
  std::vector<Row> rows = FullTable();
  // The name must be one that FullTable has, because the search result is dereferenced at once.
  // The reference stays valid since no row is added or removed afterwards.
  auto row = [&](const char* name) -> Row& {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const Row& r) { return std::string(r.name) == name; });
  };
  row("GroupBox1").hint =
      "Choose file containing words you already know. Words included in this file will not be "
      "shown in comparison result.";
  for (const char* name : {"GroupBox2", "BitBtn1", "BitBtn2", "Button6", "Button9", "Button10"})
    row(name).hint = "";
  // These three controls keep their place in the window but change parent, so the group's corner
  // is added to the offset: Button2 goes from (192, 24) in the group at (16, 112) to (208, 136),
  // and BitBtn1 from (264, 24) in the group at (16, 16) to (280, 40).
  row("Button2") = {"Button2", "QPushButton", "Form1", {208, 136, 65, 25}, "...", ""};
  row("BitBtn1") = {"BitBtn1", "velmora::TBitBtn", "Form1", {280, 40, 41, 25}, "", ""};
  row("BitBtn2") = {"BitBtn2", "velmora::TBitBtn", "Form1", {280, 136, 41, 25}, "", ""};
  return rows;
}

// Runs each TEST_P below once per build. Wherever Pick is used, the full build's value comes first
// and the 0.5 build's second.
class LayoutTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }

  // Pick chooses between the two functions, and the last pair of parentheses calls the chosen one.
  std::vector<Row> Table() const { return GetParam().Pick(FullTable, Table05)(); }
  const char* Title() const { return GetParam().Pick("Velmora", "Velmora 0.5"); }
};

TEST_P(LayoutTest, WindowHasItsTitlePlaceAndFixedSize) {
  EXPECT_EQ(form->windowTitle(), Title());
  EXPECT_EQ(TApplication::Title(), Title());
  EXPECT_EQ(form->pos(), GetParam().Pick(QPoint(437, 114), QPoint(442, 81)));
  EXPECT_EQ(form->size(), QSize(386, 502));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), QSize(386, 502));
  EXPECT_EQ(form->maximumSize(), QSize(386, 502));
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
#ifdef _WIN32
  // Windows' TrueType face for "MS Sans Serif", found among the system's fonts.
  EXPECT_EQ(form->font().families(), QStringList({"Microsoft Sans Serif", "MS Sans Serif"}));
  // QFont holds what was asked for, while QFontInfo tells which font the system really supplied,
  // so a silent substitute would show up here.
  EXPECT_EQ(QFontInfo(form->font()).family(), "Microsoft Sans Serif");
#else
  EXPECT_EQ(form->font().family(), "MS Sans Serif");
#endif
  EXPECT_EQ(form->font().pixelSize(), 11);
  // The icon in each size of the icon theme, not one picture scaled for the others.
  const QList<QSize> iconSizes{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                               {48, 48}, {64, 64}, {128, 128}, {256, 256}};
  // The lists are compared element by element, so the order of the sizes counts as well.
  EXPECT_EQ(form->windowIcon().availableSizes(), iconSizes);
  // The ratio 1.0 keeps the result independent of the screen's scaling: a 16 by 16 request must
  // give exactly 16 by 16 pixels.
  for (const QSize& size : iconSizes)
    EXPECT_EQ(form->windowIcon().pixmap(size, 1.0).size(), size) << size.width();
}

TEST_P(LayoutTest, EveryControlMatchesTheTable) {
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.name);
    // findChild searches at any depth, which is why the parent is checked separately below. A
    // missing control ends the test at once, as the following lines dereference the pointer.
    auto* widget = form->findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
    EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->pos(), row.geometry.topLeft());
    EXPECT_EQ(widget->toolTip(), row.hint);
    // Stays empty for a control of none of the kinds below, such as the check list, and so equals
    // the empty text in its row.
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
      // Controls other than labels have a fixed size; a label's 0 by 0 in the table would never
      // match here.
      EXPECT_EQ(widget->size(), row.geometry.size());
    }
    // Button6 starts disabled because there is nothing to add yet; the other controls in the table
    // are usable from the start.
    EXPECT_EQ(widget->isEnabled(), std::string(row.name) != "Button6");
  }
}

// In the window's own font, after a comparison with long counts.
TEST_P(LayoutTest, NoTextIsCutOff) {
  CompareWords("one two", "three four five");
  // Setting the captions directly tries out seven-digit counts without files of a million words.
  form->Label1->SetCaption("1000000 items found");
  form->Label2->SetCaption("1000000 items found");
  form->Label3->SetCaption("1000000 of 1000000 items selected");
  ExpectNoTextCutOff(*form);
}

// The focusable controls in the order Tab walks them. In the 0.5 build the second "..." and
// the view buttons sit on the window itself, in tab places of their own.
TEST_P(LayoutTest, TabWalksTheControlsInTheirTabPlaces) {
  // The builds differ in where BitBtn1 and BitBtn2 come: right after their group's other controls
  // in the full build, but between Button9 and Button10 in the 0.5 build.
  const std::vector<std::string> expected = GetParam().Pick(
      std::vector<std::string>{"Button1", "Edit1", "BitBtn1", "Button2", "BitBtn2", "Edit2",
                               "CheckListBox1", "Button3", "Button4", "Button5", "Button6",
                               "Button7", "Button8", "Button9", "Button10"},
      std::vector<std::string>{"Button1", "Edit1", "Edit2", "Button2", "CheckListBox1", "Button3",
                               "Button4", "Button5", "Button6", "Button7", "Button8", "Button9",
                               "BitBtn1", "BitBtn2", "Button10"});
  std::vector<std::string> walked;
  QWidget* widget = form.get();
  // The focus chain is a ring that also holds widgets Tab skips, so the walk starts at the window
  // and ends on coming back to it.
  do {
    widget = widget->nextInFocusChain();
    // Leaves out the window itself, separate windows, widgets that refuse Tab and unnamed inner
    // widgets. Being enabled is not asked for, so Button6 is counted although it is disabled at
    // this point.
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
    // The icon must hold a picture of exactly this size, so that none is scaled to fit the button.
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
  // An empty name stands for a dialog closed without a choice. One is needed per click, and as
  // nothing is chosen the first dialog cannot influence where the second opens.
  desktop.fileChoices = {QString(), QString()};
  Click(form->Button1);
  Click(form->Button2);
  ASSERT_EQ(desktop.fileDialogs.size(), 2u);
  for (const TShownFileDialog& shown : desktop.fileDialogs) EXPECT_EQ(shown.directory, folder);
}

TEST_P(LayoutTest, AboutShowsThreeLinesJoinedByLineFeedThenCarriageReturn) {
  // The text keeps its two-byte line breaks, a line feed before a carriage return.
  const QString text = TForm1::AboutText();
  const QStringList lines = text.split("\n\r");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], "20. 11. 2009");
  // Also rules out an empty line between the others, since two breaks in a row would put a
  // carriage return directly before a line feed.
  EXPECT_FALSE(text.contains("\r\n"));

  // The box draws it as three lines, each from the left edge, exactly as it draws those lines
  // joined by plain line feeds: no carriage return drawn as a blank at the start of a line.
  QImage drawn, plain;
  QString shownText;
  // Runs inside the click on Button8 below, in place of the modal loop, and fills the variables
  // above by reference.
  Seams().execDialog = [&](QDialog& dialog) -> int {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    // The object name Qt itself gives to the label holding a message box's text.
    auto* label = dialog.findChild<QLabel*>("qt_msgbox_label");
    if (!box || !label) {
      // An ASSERT macro returns no value and so cannot be used in a lambda that returns int.
      ADD_FAILURE() << "no message box with its label";
      return QDialog::Rejected;
    }
    EXPECT_EQ(box->windowTitle(), Title());
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // Showing the box and handling its events lays the label out before it is grabbed.
    box->show();
    QApplication::processEvents();
    // Must be read before setText below replaces it. Both pictures come from this same label, so
    // they can differ just in how the text is drawn.
    shownText = label->text();
    drawn = label->grab().toImage();
    label->setText(lines.join('\n'));
    plain = label->grab().toImage();
    box->hide();
    return QMessageBox::Ok;
  };
  Click(form->Button8);
  EXPECT_EQ(shownText.split('\n'), lines);
  // Two null images compare equal, so without this check a box that never appeared would pass the
  // comparison below.
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(drawn == plain) << "the About box draws its lines otherwise than plain lines";
}

// A line feed and carriage return next to each other, in either order, make one break, and pairs
// are taken from the left: "\n\r\n\r" is two breaks, while "\n\n\r" is a single line feed followed
// by a pair.
TEST(ShownMessageTextTest, DrawsEachLineBreakAsOne) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"a\n\rb\n\rc", "a\nb\nc"}, {"a\r\nb", "a\nb"},       {"a\rb\nc", "a\nb\nc"},
      {"a\n\n\rb", "a\n\nb"},     {"a\n\r\n\rb", "a\n\nb"}, {"\n\r", "\n"},
      {"no break", "no break"},
  };
  // The failing text is printed as hex bytes because its control characters would not be readable.
  for (const auto& c : cases)
    EXPECT_EQ(ShownMessageText(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown))
        << QByteArray(c.text).toHex(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Builds, LayoutTest, ::testing::ValuesIn(kBuilds), BuildName);

// Counts grow, and a label grows with them rather than cutting its text off.
TEST_F(WindowTest, CountLabelsShowTheirWholeText) {
  Start();
  std::string words;
  // The letters after "w" are the base-26 digits of i, lowest first, so the words are all
  // different: 0 gives "waaa" and 2049 gives "wvad". Three digits suffice up to 17575.
  for (int i = 0; i < 2050; ++i) {
    // Appended as bytes: gcc 12 at -O3 falsely warns (-Wrestrict) on "w" + std::string(...).
    const char word[] = {'w', char('a' + i % 26), char('a' + i / 26 % 26), char('a' + i / 676),
                         ' '};
    // The length is passed because the array has no terminating zero; its five bytes include the
    // space that separates the words.
    words.append(word, sizeof word);
  }
  ChooseDictionary(File("big.txt", words));
  ASSERT_EQ(form->Label1->text(), "2050 items found");
  EXPECT_GE(form->Label1->width(),
            form->Label1->fontMetrics().horizontalAdvance("2050 items found"));
}

}  // namespace
}  // namespace velmora::testing
