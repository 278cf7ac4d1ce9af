// SPDX-License-Identifier: MIT
// control_places: where the roads through the real Windows window click
// (scripts/windows-roads.sh), read from the build descriptions, so that the roads follow the
// layout table. One line for the centre of each control of each program, in the window's
// client coordinates, and one for each of the first rows of the result list:
//   <program> <control> <x> <y>        velmora Button1 240 52
//   <program> CheckListBox1.<row> <x> <y>
#include <cstdio>

#include "Builds.h"
#include "CheckListBox.h"

namespace {

// The sunken frame around the result list's rows, in the styles the window is drawn in.
constexpr int kListFrame = 2;
constexpr int kRows = 10;

// Where `control` lies in the window: its geometry moved by those of the controls around it.
QRect InWindow(const velmora::TFormBuild& build, const velmora::TControlLayout& control) {
  QRect place = control.geometry;
  for (QString parent = control.parent; parent != velmora::kFormName;) {
    const velmora::TControlLayout& around = build.Control(parent);
    place.translate(around.geometry.topLeft());
    parent = around.parent;
  }
  return place;
}

void Print(const char* program, const velmora::TFormBuild& build) {
  for (const velmora::TControlLayout& control : build.controls) {
    const QRect place = InWindow(build, control);
    std::printf("%s %s %d %d\n", program, control.name.toUtf8().constData(),
                place.x() + place.width() / 2, place.y() + place.height() / 2);
  }
  const QRect list = InWindow(build, build.Control("CheckListBox1"));
  constexpr int kRowHeight = velmora::TCheckListDelegate::kRowHeight;
  for (int row = 0; row < kRows; ++row)
    std::printf("%s CheckListBox1.%d %d %d\n", program, row, list.x() + list.width() / 2,
                list.y() + kListFrame + row * kRowHeight + kRowHeight / 2);
}

}  // namespace

int main() {
  Print("velmora", velmora::FullBuild());
  Print("velmora-0.5", velmora::Unit1Build());
  return 0;
}
