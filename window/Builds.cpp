// SPDX-License-Identifier: MIT
#include "Builds.h"

#include <algorithm>
#include <stdexcept>

namespace velmora {

namespace {

// Compares names exactly, case included, and returns the first match, so names in the table have
// to be unique: a second entry with the same name could never be reached.
template <typename Controls>
auto& Find(Controls& controls, const QString& name) {
  const auto it = std::find_if(controls.begin(), controls.end(),
                               [&](const TControlLayout& c) { return c.name == name; });
  // A reference, not a copy: Unit1Build() changes entries in place through it.
  if (it == controls.end()) throw std::logic_error("no control " + name.toStdString());
  return *it;
}

}  // namespace

TControlLayout& TFormBuild::Control(const QString& name) { return Find(controls, name); }

const TControlLayout& TFormBuild::Control(const QString& name) const {
  return Find(controls, name);
}

// Also the starting point of Unit1Build(), so an edit to this table reaches both builds, except
// where the other one overwrites the value.
TFormBuild FullBuild() {
  const QString viewHint = "View file in Notepad";
  TFormBuild build;
  build.title = "Velmora";
  build.desktopId = "org.velmora.Velmora";
  build.position = {437, 114};
  // Tab numbers count within one parent, so Button1 and Button2 can both be 0, each in its own
  // group box. They need not follow the layout: Button1 comes before Edit1, though it stands to
  // its right.
  build.controls = {
      {"GroupBox1",
       kFormName,
       {16, 16, 353, 81},
       "Velmora file",
       "Choose your dictionary file (file which contains words you already know)",
       0},
      {"Edit1", "GroupBox1", {16, 24, 169, 21}, "", "", 1},
      {"Button1", "GroupBox1", {192, 24, 65, 25}, "...", "", 0},
      {"BitBtn1", "GroupBox1", {264, 24, 41, 25}, "", viewHint, 2},
      {"Label1", "GroupBox1", {16, 56, 65, 13}, "No file loaded", "", -1},
      {"GroupBox2",
       kFormName,
       {16, 112, 353, 81},
       "File to compare",
       "Choose file for searching unknown words",
       1},
      {"Edit2", kFormName, {32, 136, 169, 21}, "", "", 2},
      {"Button2", "GroupBox2", {192, 24, 65, 25}, "...", "", 0},
      {"BitBtn2", "GroupBox2", {264, 24, 41, 25}, "", viewHint, 1},
      {"Label2", "GroupBox2", {16, 56, 65, 13}, "No file loaded", "", -1},
      {"CheckListBox1", kFormName, {16, 208, 217, 201}, "", "", 3},
      {"Button3", kFormName, {248, 208, 105, 33}, "Select all", "", 4},
      {"Button4", kFormName, {248, 248, 105, 33}, "Deselect all", "", 5},
      {"Button5", kFormName, {248, 288, 105, 33}, "Invert", "", 6},
      {"Button10", kFormName, {248, 328, 105, 33}, "Edit word", "Keyboard shortcut: [Enter]", 12},
      {"Button9", kFormName, {248, 368, 105, 33}, "Delete word", "Keyboard shortcut: [Delete]", 10},
      // Sized to its text; the counter is set when the window is created.
      {"Label3", kFormName, {19, 412, 0, 0}, "", "", -1},
      {"Button6",
       kFormName,
       {8, 448, 113, 41},
       "Add and save",
       "Save thicked words in Velmora file and save.",
       7},
      {"Button7", kFormName, {136, 448, 113, 41}, "Cancel and exit", "", 8},
      {"Button8", kFormName, {264, 448, 113, 41}, "About", "", 9},
  };
  return build;
}

// What the 0.5 build does differently from the full build.
TFormBuild Unit1Build() {
  // Starts from a fresh copy and names each control it changes. If one of those is renamed or
  // removed in FullBuild(), Control() throws here when the build is made, not at compile time.
  TFormBuild build = FullBuild();
  build.title = "Velmora 0.5";
  build.desktopId = "org.velmora.Velmora05";
  build.position = {442, 81};

  build.Control("GroupBox1").hint =
      "Choose file containing words you already know. Words included in this file will not be "
      "shown in comparison result.";
  // Button9's hint names the Delete key, which this build switches off further down.
  for (const char* name : {"GroupBox2", "BitBtn1", "BitBtn2", "Button6", "Button9", "Button10"})
    build.Control(name).hint.clear();

  // The second "..." and both view buttons sit on the window itself.
  auto place = [&](const char* name, QRect geometry, int tab) {
    // The reference stays valid through the assignments because nothing here adds or removes
    // controls.
    TControlLayout& control = build.Control(name);
    control.parent = kFormName;
    control.geometry = geometry;
    control.tab = tab;
  };
  // The new parent changes what the geometry counts from, so the old group box's corner is added
  // in. Button2 was at 192, 24 in GroupBox2, which is at 16, 112: that gives 208, 136, the same
  // spot in the window. The view buttons keep their places in the same way.
  place("Button2", {208, 136, 65, 25}, 3);
  place("BitBtn1", {280, 40, 41, 25}, 12);
  place("BitBtn2", {280, 136, 41, 25}, 13);

  // The three controls moved above already have their numbers. Button2 takes 3 on the window, so
  // CheckListBox1 goes from 3 to 4 and Button3 to Button9 each go up by one. Edit1 and Button1
  // stay inside GroupBox1 and keep 1 and 0.
  const std::pair<const char*, int> tabs[] = {
      {"GroupBox1", 0}, {"GroupBox2", 1}, {"Edit2", 2},    {"CheckListBox1", 4},
      {"Button3", 5},   {"Button4", 6},   {"Button5", 7},  {"Button6", 8},
      {"Button7", 9},   {"Button8", 10},  {"Button9", 11}, {"Button10", 15},
  };
  for (const auto& [name, tab] : tabs) build.Control(name).tab = tab;

  // A switch added to TFormBuild later has the full build's value here too, unless it is set along
  // with these.
  build.deleteKeyDeletes = false;
  build.listKeeping = TListKeeping::kKeepBoth;
  build.releaseListsBeforeExit = false;
  return build;
}

}  // namespace velmora
