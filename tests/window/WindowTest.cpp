// SPDX-License-Identifier: MIT
#include "WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <sstream>

#include "Application.h"
#include "Encoding.h"

namespace velmora::testing {

namespace {

// Drives the real window under test with simulated clicks and keys, while every dialog it would
// open is answered from a script. A test queues file names or prompt answers in the `desktop`
// member, then clicks. The program calls back through the shared `Seams()`, where the `TDesktop`
// lambdas record the dialog and hand over the next answer. `WindowTest` must outlast no window: it
// drops the form in `TearDown`, before `desktop` restores the seams. A single application object
// spans all tests.
TApplication* app = nullptr;
// QApplication keeps a reference to the argument count and uses the argument array for its whole
// life, so both live at namespace scope, not inside `SetUp`.
int argc = 1;
char arg0[] = "window_tests";
char* argv[] = {arg0, nullptr};

}  // namespace

void QtEnvironment::SetUp() { app = new TApplication(argc, argv); }

void QtEnvironment::TearDown() {
  delete app;
  app = nullptr;
}

TDesktop::TDesktop() {
  TSeams& seams = Seams();
  // Answers without running an event loop, so a dialog cannot block the test. Message boxes are
  // recorded and count as answered with OK.
  seams.execDialog = [this](QDialog& dialog) -> int {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      return QMessageBox::Ok;
    }
    if (auto* prompt = qobject_cast<TInputDialog*>(&dialog)) {
      // Recorded before the answer is looked up, since the failure message below reads
      // `prompts.back()`.
      prompts.push_back(TextFromQString(prompt->Prompt()->text()));
      if (promptAnswers.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << prompts.back();
        return QDialog::Rejected;
      }
      // Taken off the queue before it runs, so a prompt opened while this one is being answered
      // gets the next answer, not the same one again.
      auto answer = std::move(promptAnswers.front());
      promptAnswers.pop_front();
      return answer(*prompt);
    }
    ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
    return QDialog::Rejected;
  };
  seams.chooseFile = [this](QFileDialog& dialog) -> QString {
    fileDialogs.push_back({dialog.directory().absolutePath(), dialog.selectedFiles(),
                           dialog.fileMode(), dialog.acceptMode(), dialog.nameFilters(),
                           dialog.defaultSuffix(), dialog.windowTitle()});
    // With no choice queued the test fails, and the empty name lets the program carry on as after
    // a cancelled dialog.
    if (fileChoices.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return {};
    }
    QString name = fileChoices.front();
    fileChoices.pop_front();
    return name;
  };
  seams.openInEditor = [this](const std::filesystem::path& file, QWidget*) {
    opened.push_back(file);
  };
}

TDesktop::~TDesktop() {
  // First of all, because the installed lambdas capture `this` and must not outlive it. Leftover
  // answers mean that an expected dialog never opened.
  Seams() = TSeams::Defaults();
  EXPECT_TRUE(fileChoices.empty()) << "file choices left unused";
  EXPECT_TRUE(promptAnswers.empty()) << "prompt answers left unused";
}

QStringList TDesktop::Errors() const {
  QStringList errors;
  for (const TShownBox& box : boxes)
    if (box.icon == QMessageBox::Critical) errors << box.text;
  return errors;
}

// The returned function runs later, when the prompt opens, so `text` and `key` are captured by
// value.
std::function<int(TInputDialog&)> Type(const QString& text, Qt::Key key) {
  return [text, key](TInputDialog& dialog) {
    dialog.show();
    QLineEdit* input = dialog.Input();
    // The field starts with all its text selected, so typing replaces it.
    if (text.isEmpty()) QTest::keyClick(input, Qt::Key_Delete);
    // Goes by UTF-16 units: "é" is one unit, 233, so it is sent as the text of a key event with no
    // key code, while "e" (101) goes as an ordinary key click.
    for (const QChar c : text) {
      if (c.unicode() < 128)
        QTest::keyClick(input, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(input, key);
    return dialog.result();
  };
}

// The empty text also clears the field before Escape is pressed.
std::function<int(TInputDialog&)> Cancel() { return Type(QString(), Qt::Key_Escape); }

void WindowTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  std::filesystem::create_directory(Folder());
}

void WindowTest::TearDown() {
  // Does nothing when a test never called `Start`.
  form.reset();
  TApplication::SetTitle(QString());
}

void WindowTest::Start(TFormBuild build) {
  // Read before `build` is moved into the form below.
  TApplication::SetTitle(build.title);
  form = std::make_unique<TForm1>(std::move(build));
  form->show();
  // A failure here returns from `Start` only; the calling test goes on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

std::filesystem::path WindowTest::Folder() const {
  // With the system's own separators, as the window shows paths.
  return PathFromQString(QDir::toNativeSeparators(dir_.path())) /
         PathFromQString(QString::fromUtf8("Mé slovníky"));
}

std::filesystem::path WindowTest::File(const std::string& name, const std::string& bytes) {
  std::filesystem::path file = Folder() / PathFromQString(QString::fromUtf8(name.c_str()));
  WriteBytes(file, bytes);
  return file;
}

void WindowTest::Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The name is queued first because the file dialog is asked for during the click. If the click
// opens none, the name stays queued and `~TDesktop` reports it.
void WindowTest::ChooseDictionary(const QString& name) {
  desktop.fileChoices.push_back(name);
  Click(form->Button1);
}

void WindowTest::ChooseCompareFile(const QString& name) {
  desktop.fileChoices.push_back(name);
  Click(form->Button2);
}

void WindowTest::ChooseDictionary(const std::filesystem::path& file) {
  ChooseDictionary(QStringFromPath(file));
}

void WindowTest::ChooseCompareFile(const std::filesystem::path& file) {
  ChooseCompareFile(QStringFromPath(file));
}

QStringList WindowTest::Entries() const {
  QStringList entries;
  const TCheckListBox& list = *form->CheckListBox1;
  for (int i = 0; i < list.EntryCount(); ++i) entries << TextToQString(list.EntryText(i));
  return entries;
}

std::vector<bool> WindowTest::Ticks() const {
  std::vector<bool> ticks;
  const TCheckListBox& list = *form->CheckListBox1;
  for (int i = 0; i < list.EntryCount(); ++i) ticks.push_back(list.EntryChecked(i));
  return ticks;
}

int WindowTest::Selected() const { return form->CheckListBox1->ItemIndex(); }

QString WindowTest::Counter() const { return form->Label3->text(); }

WindowState WindowTest::State() const {
  // Must follow the field order of `WindowState`: the counter and both labels are all QStrings, so
  // a swap would still compile.
  return {Entries(),
          Ticks(),
          Counter(),
          form->Label1->text(),
          form->Label2->text(),
          form->Button6->isEnabled()};
}

void WindowTest::ExpectOneErrorBox(const QString& text) {
  // Counts every box since the test began, of whatever kind, and stops before `boxes[0]` is read
  // from an empty list.
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, text);
  EXPECT_EQ(desktop.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(desktop.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(desktop.boxes[0].caption, form->Build().title);
}

// Must stay in the namespace of `WindowState`, where GoogleTest finds it by argument lookup.
void PrintTo(const WindowState& s, std::ostream* os) {
  *os << "entries " << s.entries.join(",").toStdString() << ", counter " << s.counter.toStdString()
      << ", labels " << s.label1.toStdString() << " / " << s.label2.toStdString()
      << (s.addEnabled ? ", Add and save enabled" : ", Add and save disabled");
}

namespace {

// A point on the text of entry `row`, right of its tick box, once the entry is in view.
QPoint OnTheText(TCheckListBox& list, int row) {
  // Scrolls first, since the rectangles below are in viewport coordinates and change with
  // scrolling. A tick box whose right edge is at x = 15 gives a click at x = 35.
  list.scrollTo(list.Model()->index(row));
  const QRect item = list.visualRect(list.Model()->index(row));
  return QPoint(list.CheckBoxRect(row).right() + 20, item.center().y());
}

}  // namespace

void WindowTest::ClickEntry(int row) {
  TCheckListBox& list = *form->CheckListBox1;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, OnTheText(list, row));
}

void WindowTest::ClickCheckBox(int row) {
  TCheckListBox& list = *form->CheckListBox1;
  list.scrollTo(list.Model()->index(row));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    list.CheckBoxRect(row).center());
}

void WindowTest::DoubleClickEntry(int row) {
  TCheckListBox& list = *form->CheckListBox1;
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, OnTheText(list, row));
}

// Sent straight to the list, whether or not it has the keyboard focus.
void WindowTest::PressKey(Qt::Key key) { QTest::keyClick(form->CheckListBox1, key); }

void ExpectNoTextCutOff(TForm1& form) {
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith("qt_") || !widget->isVisibleTo(&form)) continue;
    SCOPED_TRACE(name.toStdString());
    // Both rectangles are in the parent's coordinates. In a parent 500 wide, a control 75 wide at
    // x = 430 ends at 504, past the last column 499, and fails.
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
        << "lies inside its parent";
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
      // The style works out the area left inside the button's frame and margins, which is narrower
      // than the button itself.
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect contents =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      EXPECT_LE(metrics.horizontalAdvance(button->text()), contents.width());
      EXPECT_LE(metrics.height(), contents.height());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
      EXPECT_LE(metrics.height(), label->height());
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      // A box 200 wide takes a title of at most 183.
      EXPECT_LT(metrics.horizontalAdvance(box->title()), box->width() - 16);
    }
  }
  // A row of the result list is tall enough for its text.
  const QRect row = form.CheckListBox1->visualRect(form.CheckListBox1->Model()->index(0));
  // Needs at least one entry in the list: without a row 0 the rectangle is empty and the check
  // fails.
  EXPECT_GE(row.height(), form.CheckListBox1->fontMetrics().height());
}

// With "one two" known and the text "alpha one beta gamma", the list holds alpha, beta and gamma.
// File names are fixed, so a second call in a test uses the same two paths.
void WindowTest::CompareWords(const std::string& known, const std::string& text) {
  ChooseDictionary(File("known words.txt", known));
  ChooseCompareFile(File("new text.txt", text));
}

}  // namespace velmora::testing

// GoogleTest takes its own flags out of these arguments; the application gets the fixed ones
// above. The environment is registered before the run and then belongs to GoogleTest, which
// deletes it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::QtEnvironment);
  return RUN_ALL_TESTS();
}
