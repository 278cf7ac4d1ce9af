/*
 * Describes the main window as data and finds its controls by name. FullBuild() fills a TFormBuild
 * with the title, the position and the table of controls, and leaves the behaviour switches at the
 * defaults given in the struct. Both forms of Control() go through one search, Find(), which
 * throws when no entry has the name. No widget is made here, so a change to the layout is an edit
 * of the table.
 */
#include "Build.h"

#include <algorithm>
#include <stdexcept>

namespace velmora {

namespace {

// The container type is a template parameter so that one search serves both forms of Control():
// for a const vector, auto& becomes a const reference. The result points into the vector, so
// adding or removing entries can leave it dangling.
template <typename Controls>
auto& Find(Controls& controls, const QString& name) {
  const auto it = std::find_if(controls.begin(), controls.end(),
                               [&](const TControlLayout& c) { return c.name == name; });
  if (it == controls.end()) throw std::logic_error("no control " + name.toStdString());
  return *it;
}

}  // namespace

TControlLayout& TFormBuild::Control(const QString& name) { return Find(controls, name); }

const TControlLayout& TFormBuild::Control(const QString& name) const { return Find(controls, name); }

TFormBuild FullBuild() {
  const QString viewHint = "View file in Notepad";
  TFormBuild build;
  build.title = "Velmora";
  build.desktopId = "org.velmora.Velmora";
  build.position = {437, 114};
  // Geometry counts from the parent's corner. Edit2 sits on the window at 32, 136, which is
  // GroupBox2's 16, 112 plus 16, 24, the offset Edit1 has inside GroupBox1.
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

}  // namespace velmora
