// The description of a build of the program: everything the two builds do differently, as
// data that the program entry hands to TForm1.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace velmora {

// One control of the window: where it sits, what it says, its place in the focus order.
struct TControlLayout {
  QString name;
  QString parent;  // "Form1" for the window itself
  QRect geometry;  // left, top, width, height in the parent's client area
  QString text;
  QString hint;
  int tab = -1;  // position in the focus order within the parent; -1 for labels
};

struct TFormBuild {
  QString title;      // the application title and the window caption
  QString desktopId;  // the name of the program's desktop entry, without ".desktop"
  QPoint position;
  std::vector<TControlLayout> controls;

  // Behaviour switches.
  bool deleteKeyDeletes = true;  // the Delete key in the result list deletes the selected entry
  // After a comparison both lists are released and the dictionary's path is remembered for
  // "Add and save". When off, both lists stay held, and "Add and save" releases the compare
  // list and writes to the file the dictionary list was read from.
  bool releaseListsAfterComparison = true;
  bool releaseListsBeforeExit = true;  // "Cancel and exit" releases the held lists first

  // The control named `name`; it must exist.
  TControlLayout& Control(const QString& name);
  const TControlLayout& Control(const QString& name) const;
};

inline constexpr char kFormName[] = "Form1";

// The full build, "Velmora".
TFormBuild FullBuild();

}  // namespace velmora
