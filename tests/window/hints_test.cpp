// SPDX-License-Identifier: MIT
// The hint of each result entry: how often its word occurs in the compare file, and the text
// around its first occurrence, read when it is asked for; in both builds.
#include <QHelpEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <chrono>

#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// The hint as the result list gives it: rich text, for the word in bold.
QString Hint(const char* utf8) {
  return "<p style=\"white-space:pre\">" + QString::fromUtf8(utf8) + "</p>";
}

class HintTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }

  // The text of the compare file, and the entries it gives against the dictionary "a".
  static constexpr char kText[] = "The lazy dog barked at the dog.\r\nA cat sat";
  void Compare() {
    compareFile = File("text.txt", kText);
    ChooseDictionary(File("known.txt", "a"));
    ChooseCompareFile(compareFile);
    ASSERT_EQ(Entries(), QStringList({"the", "lazy", "dog", "barked", "at", "cat", "sat"}));
  }

  QString HintOf(int row) const {
    const TCheckListModel& model = *form->CheckListBox1->Model();
    return model.data(model.index(row), Qt::ToolTipRole).toString();
  }

  std::filesystem::path compareFile;
};

TEST_P(HintTest, CountAndFirstContext) {
  Compare();
  EXPECT_EQ(HintOf(2), Hint("2 times<br>first: The lazy <b>dog</b> barked at the dog."));
  EXPECT_EQ(HintOf(0), Hint("2 times<br>first: <b>The</b> lazy dog barked at the dog."))
      << "the very start of the file, the word as it stands there";
  EXPECT_EQ(HintOf(6), Hint("1 time<br>first: A cat <b>sat</b>")) << "the very end of the file";
  EXPECT_EQ(HintOf(1), Hint("1 time<br>first: The <b>lazy</b> dog barked at the dog."));
}

TEST_P(HintTest, ShownByTheListOnAHelpEvent) {
  Compare();
  TCheckListBox& list = *form->CheckListBox1;
  const QRect row = list.visualRect(list.Model()->index(3));
  QHelpEvent help(QEvent::ToolTip, row.center(), list.viewport()->mapToGlobal(row.center()));
  QCoreApplication::sendEvent(list.viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), Hint("1 time<br>first: The lazy dog <b>barked</b> at the dog."));
  QToolTip::hideText();
}

// The text a tooltip shows for `hint`: Qt takes a hint that looks like HTML for rich text.
QString AsShown(const QString& hint) {
  QTextDocument shown;
  if (Qt::mightBeRichText(hint))
    shown.setHtml(hint);
  else
    shown.setPlainText(hint);
  return shown.toPlainText();
}

TEST_P(HintTest, TheFileIsShownAsItStandsWhereItLooksLikeHtml) {
  ChooseDictionary(File("known.txt", "a"));
  ChooseCompareFile(File("text.txt", "if a<b then <i>dog</i> &amp; cat\n"));
  ASSERT_EQ(Entries(), QStringList({"if", "then", "dog", "amp", "cat"}));
  EXPECT_EQ(HintOf(2),
            Hint("1 time<br>first: if a&lt;b then &lt;i&gt;<b>dog</b>&lt;/i&gt; &amp;amp; cat"));
  EXPECT_EQ(AsShown(HintOf(2)), "1 time\nfirst: if a<b then <i>dog</i> &amp; cat");
}

// Where the characters of each line of `hint` are drawn: false when some character stands left
// of one before it, as the controls of right-to-left text make them do.
bool DrawnLeftToRight(const QString& hint) {
  QTextDocument shown;
  shown.setHtml(hint);
  shown.adjustSize();  // lays it out
  for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
    const QTextLayout& layout = *block.layout();
    for (int l = 0; l < layout.lineCount(); ++l) {
      const QTextLine line = layout.lineAt(l);
      for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i)
        if (line.cursorToX(i + 1) < line.cursorToX(i)) return false;
    }
  }
  return true;
}

// Bidirectional controls in the text (overrides, embeddings, isolates, marks) show as a mark
// where they stand; the line is drawn as it stands in the file, left to right.
TEST_P(HintTest, RightToLeftControlsDoNotTurnTheLineAround) {
  const char16_t controls[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                               0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C};
  for (const char16_t control : controls) {
    SCOPED_TRACE(QString::number(control, 16).toStdString());
    const QString mark = QChar(control);
    const std::string bytes =
        TextFromQString("eta " + mark + "override the RTL mark " + mark + "done");
    if (TextToQString(bytes) != "eta " + mark + "override the RTL mark " + mark + "done")
      GTEST_SKIP() << "the system's code page has no bidirectional controls";
    ChooseDictionary(File("known.txt", "a"));
    ChooseCompareFile(File("text.txt", bytes));
    ASSERT_EQ(Entries(), QStringList({"eta", "override", "the", "rtl", "mark", "done"}));
    const QString hint = HintOf(2);
    EXPECT_EQ(hint, Hint("1 time<br>first: eta \uFFFDoverride <b>the</b> RTL mark \uFFFDdone"));
    EXPECT_TRUE(DrawnLeftToRight(hint)) << hint.toStdString();
  }
}

// A path is a hint of its box; one that looks like HTML is shown as it stands too.
TEST_P(HintTest, PathHintsShowThePathAsItStands) {
  std::vector<std::string> names = {"plain.txt", "&lt;b&gt;x.txt", "a & b.txt"};
#ifndef _WIN32
  names.push_back("<b>x<i>.txt");  // no file name of Windows holds < or >
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const QString path = QStringFromPath(File(name, "one two"));
    ChooseDictionary(File("known " + name, "one"));
    ChooseCompareFile(path);
    EXPECT_EQ(AsShown(form->Edit1->toolTip()), QStringFromPath(Folder() / ("known " + name)));
    EXPECT_EQ(AsShown(form->Edit2->toolTip()), path);
    if (name == "plain.txt") {
      EXPECT_EQ(form->Edit2->toolTip(), path) << "plain text as today";
    }
  }
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

TEST_P(HintTest, OnlyTheCountWhenTheFileChangedOrIsGone) {
  Compare();
  WriteBytes(compareFile, "Dogs and cats, " + std::string(kText));
  EXPECT_EQ(HintOf(2), Hint("2 times"));
  EXPECT_EQ(HintOf(5), Hint("1 time"));
  std::filesystem::remove(compareFile);
  EXPECT_EQ(HintOf(0), Hint("2 times"));
  EXPECT_TRUE(desktop.Errors().isEmpty()) << "a hint never shows an error";
}

// A change that leaves the word at its place, on a line that was never in the text compared,
// shows only the count too.
TEST_P(HintTest, OnlyTheCountWhenTheWordStillStandsInAChangedFile) {
  const std::string text = "The morning was bright and cold. A solitary heron waded";
  const std::string changes[] = {
      "Xhe evening was stormy and warm. A differen heron walked",  // same length, other line
      "THE MORNING WAS BRIGHT AND COLD. A SOLITARY HERON WADED",   // the same in capitals
      text,                                                        // the same bytes again
  };
  for (const std::string& changed : changes) {
    SCOPED_TRACE(changed);
    ChooseDictionary(File("known.txt", "a"));
    compareFile = File("text.txt", text);
    // Written an hour ago, so that the change below cannot fall in the same tick of the clock.
    std::filesystem::last_write_time(
        compareFile, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ChooseCompareFile(compareFile);
    ASSERT_EQ(Entries()[7], "heron");
    ASSERT_EQ(HintOf(7),
              Hint("1 time<br>first: The morning was bright and cold. A solitary <b>heron</b> "
                   "waded"));
    WriteBytes(compareFile, changed);
    EXPECT_EQ(HintOf(7), Hint("1 time"));
  }
}

TEST_P(HintTest, FollowsItsEntryThroughEditsAndDeletions) {
  Compare();
  ClickEntry(2);
  desktop.promptAnswers.push_back(Type("Hound"));
  PressKey(Qt::Key_Return);
  ASSERT_EQ(Entries()[2], "Hound");
  EXPECT_EQ(HintOf(2), Hint("found as \"dog\" · 2 times<br>first: The lazy <b>dog</b> barked at "
                            "the dog."));
  ClickEntry(1);
  Click(form->Button9);  // "Delete word": "lazy"
  ASSERT_EQ(Entries()[1], "Hound");
  EXPECT_EQ(HintOf(1), Hint("found as \"dog\" · 2 times<br>first: The lazy <b>dog</b> barked at "
                            "the dog."));
  EXPECT_EQ(HintOf(5), Hint("1 time<br>first: A cat <b>sat</b>"));
}

TEST_P(HintTest, AVeryLongWordIsShownInPart) {
  const std::string word(3 << 20, 'q');
  ChooseDictionary(File("known.txt", "a"));
  ChooseCompareFile(File("long.txt", "one " + word + " two"));
  ASSERT_EQ(Entries().size(), 3);
  const QString part = QString(60, 'q') + QString::fromUtf8("…");
  EXPECT_EQ(HintOf(1), Hint(("1 time<br>first: one <b>" + part + "</b>").toUtf8()));
  form->CheckListBox1->SetItemIndex(1);
  desktop.promptAnswers.push_back(Type("short"));
  PressKey(Qt::Key_Return);
  EXPECT_EQ(
      HintOf(1),
      Hint(("found as \"" + part + "\" · 1 time<br>first: one <b>" + part + "</b>").toUtf8()));
}

TEST_P(HintTest, NoneAfterAddAndSave) {
  Compare();
  Click(form->Button6);
  ASSERT_TRUE(Entries().isEmpty());
  form->CheckListBox1->AddEntry("extra");
  EXPECT_TRUE(HintOf(0).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builds, HintTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
