/*
 * Describes the 0.5 build as changes to a copy of the full build's description, so whatever is not
 * set here stays as FullBuild gives it. TForm1 applies the result while it is constructed.
 */
#include "Unit1.h"

namespace velmora {

TFormBuild Unit1Build() {
  TFormBuild build = FullBuild();
  build.title = "Velmora 0.5";
  build.desktopId = "org.velmora.Velmora05";
  build.position = {442, 81};

  build.Control("GroupBox1").hint =
      "Choose file containing words you already know. Words included in this file will not be "
      "shown in comparison result.";
  for (const char* name : {"GroupBox2", "BitBtn1", "BitBtn2", "Button6", "Button9", "Button10"})
    build.Control(name).hint.clear();

  // The second "..." and both view buttons sit on the window itself.
  auto place = [&](const char* name, QRect geometry, int tab) {
    TControlLayout& control = build.Control(name);
    control.parent = kFormName;
    // Geometry counts from the parent's corner, so parent and rectangle have to change together;
    // ApplyLayout does the reparenting.
    control.geometry = geometry;
    control.tab = tab;
  };
  place("Button2", {208, 136, 65, 25}, 3);
  place("BitBtn1", {280, 40, 41, 25}, 12);
  place("BitBtn2", {280, 136, 41, 25}, 13);

  // Among siblings only the order of the tab places counts, so 14 can stay unused: Button9 (11),
  // BitBtn1 (12), BitBtn2 (13), Button10 (15).
  const std::pair<const char*, int> tabs[] = {
      {"GroupBox1", 0}, {"GroupBox2", 1}, {"Edit2", 2},    {"CheckListBox1", 4},
      {"Button3", 5},   {"Button4", 6},   {"Button5", 7},  {"Button6", 8},
      {"Button7", 9},   {"Button8", 10},  {"Button9", 11}, {"Button10", 15},
  };
  for (const auto& [name, tab] : tabs) build.Control(name).tab = tab;

  build.deleteKeyDeletes = false;
  build.releaseListsAfterComparison = false;
  build.releaseListsBeforeExit = false;
  return build;
}

}  // namespace velmora
