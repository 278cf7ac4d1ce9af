// SPDX-License-Identifier: MIT
// Both windows on a screen scaled by 2 (QT_SCALE_FACTOR=2, set before the application
// starts): the pictures come at double resolution instead of blown up, and no text or
// control is cut off.
#include <QTest>

#include "Builds.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

// Before main(): Qt reads the scale factor once, when the application is created.
const struct ScaledScreen {
  ScaledScreen() { qputenv("QT_SCALE_FACTOR", "2"); }
} kScaledScreen;

class HighDpiTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0)
        << "the screen is scaled by 2";
    Start(GetParam().build());
    ASSERT_EQ(form->devicePixelRatio(), 2.0);
  }
};

TEST_P(HighDpiTest, PicturesHaveTwiceThePixels) {
  const struct {
    const char* name;
    QIcon icon;
    QSize size;
  } rows[] = {
      {"window icon", form->windowIcon(), {32, 32}},
      {"BitBtn1", form->BitBtn1->icon(), form->BitBtn1->iconSize()},
      {"BitBtn2", form->BitBtn2->icon(), form->BitBtn2->iconSize()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QPixmap pixmap = row.icon.pixmap(row.size, 2.0);
    EXPECT_EQ(pixmap.size(), row.size * 2) << "a picture drawn for this resolution";
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
  }
}

TEST_P(HighDpiTest, NothingIsCutOff) {
  // Long numbers, as a big dictionary file gives them.
  CompareWords("one two", "three four five");
  form->Label1->SetCaption("1000000 items found");
  form->Label2->SetCaption("1000000 items found");
  form->Label3->SetCaption("1000000 of 1000000 items selected");

  ExpectNoTextCutOff(*form);
}

INSTANTIATE_TEST_SUITE_P(Builds, HighDpiTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace velmora::testing
