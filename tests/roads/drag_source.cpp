// SPDX-License-Identifier: MIT
// A drag source such as a file manager: a small window at x, y that, when the mouse is pressed
// on it, drags the files named on its command line (text/uri-list, offered to be copied,
// moved or linked, copying preferred). It prints each answer of the target while the drag
// moves ("over: copy", "over: ignore") and, once the drag has ended, what the target did
// with the files ("dropped: copy", or "dropped: ignore" for a refused drop), then ends soon
// after.
//   drag_source <x> <y> <file>...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const char* ActionName(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction:
      return "copy";
    case Qt::MoveAction:
      return "move";
    case Qt::LinkAction:
      return "link";
    default:
      return "ignore";
  }
}

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || started_) return;
    started_ = true;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    drag->setMimeData(mime);
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
      std::printf("over: %s\n", ActionName(action));
      std::fflush(stdout);
    });
    const Qt::DropAction done =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    std::printf("dropped: %s\n", ActionName(done));
    std::fflush(stdout);
    // The drag has ended once the drop is sent; the target's answer that it has taken the
    // drop comes after. The source stays for it, as a file manager does: otherwise the answer
    // could reach the next drag source, which may get the same window from the X server.
    QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
  }

 private:
  QList<QUrl> urls_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: drag_source <x> <y> <file>...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource source(urls);
  source.setWindowTitle("drag source");
  source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 120, 120);
  source.show();
  return QApplication::exec();
}
