// SPDX-License-Identifier: MIT
// Memory that runs out while the window reads a chosen file: the error box says "Out of
// memory.", and the window and the lists it holds stay as they were before, so that "Add and
// save" still works on what the window shows.
#include <QMessageBox>
#include <QTest>

#include <string>
#include <vector>

#include "Builds.h"
#include "WindowTest.h"
#include "support/AllocationFaults.h"

namespace velmora::testing {
namespace {

enum class Chosen { kDictionary, kCompareFile };

struct MemoryCase {
  const char* name;
  Chosen chosen;
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class OutOfMemoryGuiTest : public WindowTest,
                           public ::testing::WithParamInterface<std::tuple<BuildCase, MemoryCase>> {
};

TEST_P(OutOfMemoryGuiTest, FileTooLargeForTheMemoryLeavesTheWindowAsItWas) {
  const auto& [build, memory] = GetParam();
  Start(build.build());
  CompareWords("known words", "alpha beta known gamma delta");
  ClickCheckBox(1);
  const QStringList entries = Entries();
  const std::vector<bool> ticks = Ticks();
  const QString counter = Counter();
  const QString label1 = form->Label1->text();
  const QString label2 = form->Label2->text();

  // One word of 6 MiB: reading it needs at least one block of memory that large, and none
  // of 4 MiB or more is to be had.
  const std::string word(6 << 20, 'w');
  auto huge = File("huge.txt", word);
  {
    ScopedAllocationFailure failure(AllocationPlan{4 << 20, AllocationPlan::kNever});
    if (memory.chosen == Chosen::kDictionary)
      ChooseDictionary(huge);
    else
      ChooseCompareFile(huge);
    EXPECT_GT(failure.failures(), 0);
  }
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Out of memory.");
  EXPECT_EQ(desktop.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(Ticks(), ticks);
  EXPECT_EQ(Counter(), counter);
  EXPECT_EQ(form->Label1->text(), label1);
  EXPECT_EQ(form->Label2->text(), label2);
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone";

  // "Add and save" adds the ticked entries to the dictionary that was read before.
  Click(form->Button6);
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(ReadBytes(Folder() / "known words.txt"), "known words alpha  gamma delta");
  EXPECT_EQ(ReadBytes(huge), word);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, OutOfMemoryGuiTest,
    ::testing::Combine(::testing::ValuesIn(kBuilds),
                       ::testing::Values(MemoryCase{"Dictionary", Chosen::kDictionary},
                                         MemoryCase{"CompareFile", Chosen::kCompareFile})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace velmora::testing
