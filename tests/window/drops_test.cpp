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
  bool moved = false;    // ... and as it moved to where it was dropped
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
  std::vector<bool> answers;  // whether each move was accepted: the drop cursor or no-drop
};

class DropTest : public WindowTest, public ::testing::WithParamInterface<BuildCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start(GetParam().build());
  }

  // Drags `mime` into the window at the first point of `path` (in the window's coordinates),
  // moves it along the path and drops it at the last point, as the platform delivers it: an
  // enter, a move to each point, each carrying the answer to the one before, then the drop;
  // then lets the window take it.
  TDrag DragAlong(const std::vector<QPoint>& path, const QMimeData& mime,
                  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QWindow* window = form->windowHandle();
    TDrag drag;
    QDragEnterEvent enter(path.front(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    drag.entered = enter.isAccepted();
    Qt::DropAction answer = drag.entered ? enter.dropAction() : Qt::IgnoreAction;
    for (const QPoint& at : path) {
      QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
      if (answer != Qt::IgnoreAction) {
        move.setDropAction(answer);
        move.accept();
      }
      QCoreApplication::sendEvent(window, &move);
      drag.moved = move.isAccepted();
      drag.answers.push_back(drag.moved);
      answer = drag.moved ? move.dropAction() : Qt::IgnoreAction;
    }
    QDropEvent drop(path.back(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    drag.dropped = drop.isAccepted();
    drag.action = drop.dropAction();
    QCoreApplication::processEvents();
    return drag;
  }
  // Drags `mime` into the window at `at` and drops it there.
  TDrag DragTo(const QPoint& at, const QMimeData& mime,
               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    return DragAlong({at}, mime, actions);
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

// A file dragged in from the file manager mostly enters the window outside the boxes, over
// the list, the buttons or the margin: it shows the no-drop cursor there and the drop cursor
// once over a box, where it is dropped. Dragged off a box again, it is refused where it ends.
TEST_P(DropTest, ADragEnteringOutsideTheBoxesIsTakenOnABox) {
  const auto dictionary = File("known words.txt", "one two");
  const auto text = File("new text.txt", "one three");
  const QPoint margin(378, 300), onBox2(345, 175), onBox1(345, 80);
  const std::vector<QPoint> toBox2 = {On(form->CheckListBox1), On(form->Button5), margin, onBox2};
  TDrag drag = DragAlong(toBox2, *Files({text}));
  EXPECT_EQ(drag.answers, std::vector<bool>({false, false, false, true}));
  EXPECT_TRUE(drag.dropped);
  EXPECT_EQ(drag.action, Qt::CopyAction);
  EXPECT_EQ(form->OpenDialog2.FileName, QStringFromPath(text));
  EXPECT_EQ(form->Label2->text(), "2 items found");

  drag = DragAlong({On(form->Button6), On(form->Button8), margin, onBox2, margin, onBox1},
                   *Files({dictionary}));
  EXPECT_EQ(drag.answers, std::vector<bool>({false, false, false, true, false, true}));
  EXPECT_TRUE(drag.dropped);
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(dictionary));
  EXPECT_EQ(Entries(), QStringList({"three"}));

  const WindowState before = State();
  drag = DragAlong({margin, onBox1, On(form->Edit1), onBox1, margin, On(form->CheckListBox1)},
                   *Files({text}));
  EXPECT_EQ(drag.answers, std::vector<bool>({false, true, true, true, false, false}));
  EXPECT_FALSE(drag.dropped);
  EXPECT_EQ(form->OpenDialog1.FileName, QStringFromPath(dictionary));
  EXPECT_EQ(State(), before);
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
    bool enters = false;  // a file is taken in as it enters, to be dropped on a box
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  } cases[] = {
      {"Folder", Files({Folder()}), On(form->GroupBox1)},
      {"SeveralFiles", Files({file, other}), On(form->GroupBox2)},
      {"Text", std::move(text), On(form->GroupBox1)},
      {"NotALocalFile", std::move(web), On(form->GroupBox2)},
      {"OutsideTheBoxes", Files({file}), On(form->CheckListBox1), true},
      {"OnAButtonOutsideTheBoxes", Files({file}), On(form->Button6), true},
      {"OnlyToBeMoved", Files({file}), On(form->GroupBox1), false, Qt::MoveAction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDrag drag = DragTo(c.at, *c.mime, c.actions);
    EXPECT_EQ(drag.entered, c.enters);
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
