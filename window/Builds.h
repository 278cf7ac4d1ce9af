// SPDX-License-Identifier: MIT
// The descriptions of the program's two builds: everything they do differently, as data that
// the program entry hands to TForm1. Builds.cpp holds both, the full build and the 0.5 build
// (the window unit `Unit1`) side by side.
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

// What a comparison does with the two lists, and so which file "Add and save" writes to.
enum class TListKeeping {
  // Both lists are released after the comparison, which remembers the dictionary's path;
  // "Add and save" writes to that path.
  kReleaseAfterComparison,
  // Both lists stay held after the comparison; "Add and save" releases the compare list and
  // writes to the file the dictionary list was read from.
  kKeepBoth,
};

struct TFormBuild {
  QString title;      // the application title and the window caption
  QString desktopId;  // the name of the program's desktop entry, without ".desktop"
  QPoint position;
  std::vector<TControlLayout> controls;

  // Behaviour switches.
  bool deleteKeyDeletes = true;  // the Delete key in the result list deletes the selected entry
  TListKeeping listKeeping = TListKeeping::kReleaseAfterComparison;
  bool releaseListsBeforeExit = true;  // "Cancel and exit" releases the held lists first

  // The control named `name`; it must exist.
  TControlLayout& Control(const QString& name);
  const TControlLayout& Control(const QString& name) const;
};

inline constexpr char kFormName[] = "Form1";

// The full build, "Velmora".
TFormBuild FullBuild();
// The 0.5 build, "Velmora 0.5": the full build with the differences that Unit1Build() lists.
TFormBuild Unit1Build();

}  // namespace velmora
