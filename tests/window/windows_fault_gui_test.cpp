// SPDX-License-Identifier: MIT
// Faults of the window's file work that only Windows has, driven through its buttons: another
// program holding the dictionary file open for writing, the read-only attribute, and a name
// with characters Windows does not allow in file names. Each shows the system's message in the
// error box and leaves the window as the user can go on from: the result list keeps its entries
// and ticks, and nothing is written.
#include <windows.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>

#include <string>
#include <vector>

#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// Another program, hold_for_writing.exe from beside this test program, that has `file` open
// for writing until it is let go.
class OtherWriter {
 public:
  explicit OtherWriter(const std::filesystem::path& file) {
    process_.start(QCoreApplication::applicationDirPath() + "/hold_for_writing.exe",
                   {QStringFromPath(file)});
    holding_ = process_.waitForStarted(30000) && process_.waitForReadyRead(30000) &&
               process_.readLine().trimmed() == "held";
  }
  ~OtherWriter() { LetGo(); }
  bool holding() const { return holding_; }
  QString problem() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
  void LetGo() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) process_.kill();
    process_.waitForFinished(30000);
  }

 private:
  QProcess process_;
  bool holding_ = false;
};

class WindowsFaultTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
    CompareWords("known words", "alpha beta known gamma delta");
    ClickCheckBox(1);
    ASSERT_EQ(Counter(), "3 of 4 items selected");
  }

  std::filesystem::path Dictionary() const { return Folder() / "known words.txt"; }

  // Once the cause is gone, the same click adds the words.
  void ExpectTheNextAddAndSaveWorks() {
    Click(form->Button6);
    EXPECT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(Dictionary()), "known words alpha  gamma delta");
    EXPECT_TRUE(Entries().isEmpty());
  }
};

TEST_P(WindowsFaultTest, DictionaryHeldOpenForWritingByAnotherProgram) {
  const WindowState before = State();
  {
    OtherWriter writer(Dictionary());
    ASSERT_TRUE(writer.holding()) << writer.problem().toStdString();
    Click(form->Button6);
  }
  ExpectOneErrorBox("I/O error 32.");  // ERROR_SHARING_VIOLATION
  EXPECT_EQ(State(), before);
  EXPECT_EQ(ReadBytes(Dictionary()), "known words");
  ExpectTheNextAddAndSaveWorks();
}

TEST_P(WindowsFaultTest, ReadOnlyDictionary) {
  const WindowState before = State();
  const std::wstring name = Dictionary().native();
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  Click(form->Button6);
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
  ExpectOneErrorBox("File access denied.");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(ReadBytes(Dictionary()), "known words");
  ExpectTheNextAddAndSaveWorks();
}

TEST_P(WindowsFaultTest, NameWithCharactersNotAllowedInFileNames) {
  const WindowState before = State();
  const QString name = QStringFromPath(Folder() / "known<words>?.txt");
  ChooseDictionary(name);
  ExpectOneErrorBox("I/O error 123.");  // ERROR_INVALID_NAME
  EXPECT_EQ(form->Edit1->text(), name);
  EXPECT_EQ(State(), before) << "the label keeps its count, the list its entries";
  EXPECT_EQ(ReadBytes(Dictionary()), "known words");
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsFaultTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace velmora::testing
