// SPDX-License-Identifier: MIT
// Files dropped from the file manager onto areas of a window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace velmora {

// Takes drops of one local file (not a folder) on the areas of a window: each area is a widget
// of the window, and a drop anywhere on its rectangle (also on the controls lying on it) hands
// the file's name to the area's handler, after the drop has ended. Anything else (several
// files, a folder, text, a drop outside the areas) is refused, so the drag shows the no-drop
// cursor, and changes nothing. A drag of one file is let in wherever it enters the window and
// shows the drop cursor only while it is over an area. A file is only ever taken as a copy: a
// source offering to move it is never told that it moved.
class TFileDrop : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const QString& fileName)>;

  // Takes the window's drops, and those that its children which take drops of their own
  // (edit boxes) would otherwise keep from the areas they lie on.
  explicit TFileDrop(QWidget* window);

  void AddArea(QWidget* area, Handler handler);

  // The one local file, not a folder, that `mime` carries; nothing for anything else.
  static std::optional<QString> DroppedFile(const QMimeData* mime);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Area {
    QPointer<QWidget> widget;
    Handler handler;
  };
  // The area under `point` of `widget` (one of the watched), or nullptr.
  const Area* AreaAt(QWidget* widget, const QPoint& point) const;
  // Accepts the event as a copy (or a link) of the file it carries, or refuses it.
  static bool Offer(QDropEvent& event, bool acceptable);

  QWidget* window_;
  std::vector<Area> areas_;
  bool fileOffered_ = false;  // the drag under way carries one local file, not a folder
};

}  // namespace velmora
