// SPDX-License-Identifier: MIT
// Both windows on a screen scaled by 2 (QT_SCALE_FACTOR=2, set before the application
// starts): the pictures come at double resolution instead of blown up, and no text or
// control is cut off.
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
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

  for (QWidget* widget : form->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith("qt_") || !widget->isVisibleTo(form.get())) continue;
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
        << "lies inside its parent";
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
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
      EXPECT_LT(metrics.horizontalAdvance(box->title()), box->width() - 16);
    }
  }
  // A row of the result list is tall enough for its text.
  const QRect row = form->CheckListBox1->visualRect(form->CheckListBox1->Model()->index(0));
  EXPECT_GE(row.height(), form->CheckListBox1->fontMetrics().height());
}

INSTANTIATE_TEST_SUITE_P(Builds, HighDpiTest, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace velmora::testing
