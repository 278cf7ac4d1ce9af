// SPDX-License-Identifier: MIT
#include "FileDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace velmora {

TFileDrop::TFileDrop(QWidget* window) : QObject(window), window_(window) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->acceptDrops()) child->installEventFilter(this);
}

void TFileDrop::AddArea(QWidget* area, Handler handler) {
  areas_.push_back({area, std::move(handler)});
}

std::optional<QString> TFileDrop::DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString name = urls.front().toLocalFile();
  // A name that names nothing (any more) is taken, as the file dialog takes it: loading it
  // then says "File not found".
  if (name.isEmpty() || QFileInfo(name).isDir()) return std::nullopt;
  return name;
}

const TFileDrop::Area* TFileDrop::AreaAt(QWidget* widget, const QPoint& point) const {
  const QPoint at = widget == window_ ? point : widget->mapTo(window_, point);
  for (const Area& area : areas_) {
    if (!area.widget || !area.widget->isVisible()) continue;
    const QRect rect(area.widget->mapTo(window_, QPoint(0, 0)), area.widget->size());
    if (rect.contains(at)) return &area;
  }
  return nullptr;
}

bool TFileDrop::Offer(QDropEvent& event, bool acceptable) {
  const Qt::DropActions possible = event.possibleActions();
  const Qt::DropAction action = (possible & Qt::CopyAction)   ? Qt::CopyAction
                                : (possible & Qt::LinkAction) ? Qt::LinkAction
                                                              : Qt::IgnoreAction;
  if (!acceptable || action == Qt::IgnoreAction) {
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
    return false;
  }
  event.setDropAction(action);
  event.accept();
  return true;
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto& drag = static_cast<QDragMoveEvent&>(*event);
      // What the drag carries is looked at once as it enters, not on every move. A drag of
      // one file is taken in wherever it enters, also outside the areas: a widget that
      // refuses the enter hears nothing more of that drag, not even when it then moves onto
      // an area. Each move then decides by the area under the pointer.
      if (event->type() == QEvent::DragEnter) {
        fileOffered_ = DroppedFile(drag.mimeData()).has_value();
        Offer(drag, fileOffered_);
      } else {
        Offer(drag, fileOffered_ && AreaAt(widget, drag.position().toPoint()) != nullptr);
      }
      return true;
    }
    case QEvent::DragLeave:
      fileOffered_ = false;
      return true;
    case QEvent::Drop: {
      auto& drop = static_cast<QDropEvent&>(*event);
      fileOffered_ = false;
      const Area* area = AreaAt(widget, drop.position().toPoint());
      const std::optional<QString> file = DroppedFile(drop.mimeData());
      if (!Offer(drop, area != nullptr && file.has_value())) return true;
      // The file is taken once the drop has ended, so the file manager is not kept waiting
      // while a large file is read.
      QMetaObject::invokeMethod(
          this, [handler = area->handler, name = *file] { handler(name); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmora
