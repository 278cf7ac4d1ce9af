// SPDX-License-Identifier: MIT
// Saves a picture of the real window after a finished comparison, drawn offscreen:
//   velmora_screenshot [velmora|velmora-0.5] <output.png> [folder] [--hint]
// The two files it compares are written first, into the folder given (which must exist; its
// path shows in the window's path boxes) or else into a temporary folder. With --hint, the
// compare file goes on for a few more lines and the picture shows the hint of an entry too.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolTip>

#include <cstdio>
#include <fstream>

#include "Application.h"
#include "Builds.h"
#include "Encoding.h"
#include "MainWindow.h"

namespace {

const char kKnown[] =
    "It was a bright cold day in April, and the clocks were striking thirteen. The hallway\n"
    "smelt of boiled cabbage and old rag mats. At one end of it a coloured poster, too large\n"
    "for indoor display, had been tacked to the wall.\n";

const char kText[] =
    "The morning was bright and cold. A solitary heron waded through the shallows while the\n"
    "ferryman untied his skiff, and the fog lifted from the estuary like a curtain. Gulls\n"
    "quarrelled over the jetty; somewhere a bell tolled, muffled and unhurried.\n";

const char kMoreText[] =
    "By noon the heron had come back to the same shallows, and the ferryman, resting on his\n"
    "oars, watched the heron until the fog closed over the estuary again.\n";

// The window with the hint the result list shows for entry `row`, which lies over it.
QImage WithHint(velmora::TForm1& form, int row) {
  velmora::TCheckListBox& list = *form.CheckListBox1;
  const QRect item = list.visualRect(list.Model()->index(row));
  const QPoint at = item.center() + QPoint(item.width() / 4, 0);
  QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list.viewport(), &help);
  QCoreApplication::processEvents();
  QWidget* tip = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
  const QPixmap window = form.grab();
  if (tip == nullptr) return window.toImage();
  const QRect windowRect(form.mapToGlobal(QPoint(0, 0)), form.size());
  const QRect tipRect(tip->pos(), tip->size());
  const QRect all = windowRect.united(tipRect);
  QImage image(all.size() * window.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(window.devicePixelRatio());
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window);
  painter.drawPixmap(tipRect.topLeft() - all.topLeft(), tip->grab());
  return image;
}

void Write(const QString& file, const char* text) {
  std::ofstream(velmora::PathFromQString(file)) << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velmora::TApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  const bool hint = args.size() > 3 && args.last() == "--hint";
  if (hint) args.removeLast();
  if (args.size() < 3 || args.size() > 4 || (args[1] != "velmora" && args[1] != "velmora-0.5")) {
    std::fprintf(
        stderr, "usage: velmora_screenshot [velmora|velmora-0.5] <output.png> [folder] [--hint]\n");
    return 2;
  }
  velmora::TFormBuild build = args[1] == "velmora" ? velmora::FullBuild() : velmora::Unit1Build();
  velmora::TApplication::SetTitle(build.title);

  QTemporaryDir temporary;
  const QString folder = args.size() == 4 ? QDir(args[3]).absolutePath() : temporary.path();
  if (!QDir(folder).exists()) {
    std::fprintf(stderr, "no folder %s\n", qPrintable(folder));
    return 2;
  }
  const QString dictionary = folder + "/known words.txt";
  const QString text = folder + "/chapter one.txt";
  Write(dictionary, kKnown);
  Write(text, hint ? (std::string(kText) + kMoreText).c_str() : kText);

  QStringList choices{dictionary, text};
  velmora::Seams().chooseFile = [&](QFileDialog&) { return choices.takeFirst(); };
  velmora::Seams().execDialog = [](QDialog& dialog) {
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(dialog.windowTitle()));
    return 0;
  };

  velmora::TForm1 form(std::move(build));
  form.show();
  form.Button1->click();
  form.Button2->click();
  // A review under way: two words unticked, one selected.
  form.CheckListBox1->SetChecked(1, false);
  form.CheckListBox1->SetChecked(4, false);
  form.CheckListBox1->SetItemIndex(6);
  form.UpdateSelectionLabel();
  form.CheckListBox1->setFocus();
  QCoreApplication::processEvents();

  // The hint of "heron", which the longer text holds three times.
  const QImage picture = hint ? WithHint(form, 2) : form.grab().toImage();
  if (!picture.save(args[2])) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
