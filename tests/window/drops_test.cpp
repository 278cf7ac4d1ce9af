// SPDX-License-Identifier: MIT
// Files dropped from the file manager on the two boxes, in both builds: chosen as in the box's
// file dialog, or refused.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "Encoding.h"
#include "WindowTest.h"

namespace velmora::testing {
namespace {

struct TDrag {
  bool entered = false;  // the drag was accepted as it entered
  bool moved = false;    // ... and as it moved there
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

class DropTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }

  // Drags `mime` onto the window at `at` (in the window's coordinates) and drops it there,
  // as the platform delivers it: an enter, a move, the drop; then lets the window take it.
  TDrag DragTo(const QPoint& at, const QMimeData& mime,
               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QWindow* window = form->windowHandle();
    TDrag drag;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    drag.entered = enter.isAccepted();
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    if (drag.entered) {
      move.setDropAction(enter.dropAction());
      move.accept();  // as the platform passes on the answer to the enter
    }
    QCoreApplication::sendEvent(window, &move);
    drag.moved = move.isAccepted();
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    drag.dropped = drop.isAccepted();
    drag.action = drop.dropAction();
    QCoreApplication::processEvents();
    return drag;
  }

  // The middle of `widget`, in the window's coordinates.
  QPoint On(QWidget* widget) const { return widget->mapTo(form.get(), widget->rect().center()); }

  static std::unique_ptr<QMimeData> Files(const std::vector<std::filesystem::path>& files) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& file : files) urls << QUrl::fromLocalFile(QStringFromPath(file));
    mime->setUrls(urls);
    return mime;
  }
};

TEST_P(DropTest, AFileDroppedOnABoxIsChosenThereAsInItsDialog) {
  const auto dictionary = File("known words.txt", "one two");
  const auto text = File("new text.txt", "one three four three");
  TDrag drag = DragTo(On(form->Label1), *Files({dictionary}));
  EXPECT_TRUE(drag.entered && drag.moved && drag.dropped);
  EXPECT_EQ(drag.action, Qt::CopyAction) << "a file is taken as a copy, never moved";
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(dictionary));
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(dictionary));
  EXPECT_EQ(form->Edit1->toolTip(), QStringFromPath(dictionary));
  EXPECT_EQ(form->Label1->text(), "2 items found");

  // The compare file onto its path field, which lies in the second box: the comparison runs.
  DragTo(On(form->Edit2), *Files({text}));
  EXPECT_EQ(form->OpenDialog2.FileName, QStringFromPath(text));
  EXPECT_EQ(form->Label2->text(), "3 items found");
  EXPECT_EQ(Entries(), QStringList({"three", "four"}));
  EXPECT_EQ(Counter(), "2 of 2 items selected");
  EXPECT_TRUE(form->Button6->isEnabled());
  EXPECT_TRUE(desktop.fileDialogs.empty()) << "no file dialog is shown for a drop";
  EXPECT_TRUE(desktop.Errors().isEmpty());

  // The dialog then offers the dropped file, as if it had been picked there.
  ChooseDictionary(QString());
  ASSERT_EQ(desktop.fileDialogs.size(), 1u);
  EXPECT_EQ(desktop.fileDialogs[0].selected,
            QStringList({QDir::fromNativeSeparators(QStringFromPath(dictionary))}));
}

TEST_P(DropTest, EveryPartOfEachBoxTakesTheDrop) {
  const auto file = File("words.txt", "alpha beta gamma");
  for (QWidget* on :
       std::vector<QWidget*>{form->GroupBox1, form->Edit1, form->Button1, form->BitBtn1}) {
    SCOPED_TRACE(on->objectName().toStdString());
    form->OpenDialog1.FileName.clear();
    DragTo(On(on), *Files({file}));
    EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(file));
  }
  for (QWidget* on :
       std::vector<QWidget*>{form->GroupBox2, form->Label2, form->Button2, form->BitBtn2}) {
    SCOPED_TRACE(on->objectName().toStdString());
    form->OpenDialog2.FileName.clear();
    DragTo(On(on), *Files({file}));
    EXPECT_EQ(form->OpenDialog2.FileName, QStringFromPath(file));
  }
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

TEST_P(DropTest, AMissingFileFailsAsInTheDialog) {
  const auto dictionary = File("dictionary.txt", "one two");
  ChooseDictionary(dictionary);
  const auto missing = Folder() / "gone.txt";
  TDrag drag = DragTo(On(form->GroupBox1), *Files({missing}));
  EXPECT_TRUE(drag.dropped);
  EXPECT_EQ(desktop.Errors(), QStringList({"File not found."}));
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(missing));
  EXPECT_EQ(form->Edit1->text(), QStringFromPath(missing)) << "as after the dialog";
  EXPECT_EQ(form->Label1->text(), "2 items found");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A later click on "..." shows the dialog again: the drop answered it once only.
  ChooseDictionary(QString());
  EXPECT_EQ(desktop.fileDialogs.size(), 2u);
}

TEST_P(DropTest, AnythingElseIsRefusedAndChangesNothing) {
  const auto file = File("words.txt", "alpha beta");
  const auto other = File("more.txt", "gamma");
  auto text = std::make_unique<QMimeData>();
  text->setText(QStringFromPath(file));
  auto web = std::make_unique<QMimeData>();
  web->setUrls({QUrl("https://example.org/words.txt")});
  const struct {
    const char* name;
    std::unique_ptr<QMimeData> mime;
    QPoint at;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  } cases[] = {
      {"Folder", Files({Folder()}), On(form->GroupBox1)},
      {"SeveralFiles", Files({file, other}), On(form->GroupBox2)},
      {"Text", std::move(text), On(form->GroupBox1)},
      {"NotALocalFile", std::move(web), On(form->GroupBox2)},
      {"OutsideTheBoxes", Files({file}), On(form->CheckListBox1)},
      {"OnAButtonOutsideTheBoxes", Files({file}), On(form->Button6)},
      {"OnlyToBeMoved", Files({file}), On(form->GroupBox1), Qt::MoveAction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDrag drag = DragTo(c.at, *c.mime, c.actions);
    EXPECT_FALSE(drag.entered);
    EXPECT_FALSE(drag.moved) << "the drag shows the no-drop cursor";
    EXPECT_FALSE(drag.dropped);
  }
  EXPECT_TRUE(form->OpenDialog1.FileName.isEmpty());
  EXPECT_TRUE(form->OpenDialog2.FileName.isEmpty());
  EXPECT_TRUE(form->Edit1->text().isEmpty());
  EXPECT_EQ(form->Label1->text(), "No file loaded");
  EXPECT_EQ(form->Label2->text(), "No file loaded");
  EXPECT_TRUE(desktop.Errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builds, DropTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
