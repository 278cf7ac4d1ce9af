// SPDX-License-Identifier: MIT
// The window of one build on a real display, its result list filled as after choosing the two
// files given: the program that tests/atspi/check.py explores as a screen reader would. File
// dialogs answer with the two names in turn; the text editor is not started. Runs until the
// window is closed.
//
// Usage: atspi_window full|0.5 DICTIONARY_FILE COMPARE_FILE
#include <QFileDialog>

#include <cstdio>
#include <deque>
#include <string>

#include "Application.h"
#include "Builds.h"
#include "MainWindow.h"

int main(int argc, char** argv) {
  using namespace velmora;
  const std::string which = argc == 4 ? argv[1] : "";
  if (which != "full" && which != "0.5") {
    std::fprintf(stderr, "usage: atspi_window full|0.5 DICTIONARY_FILE COMPARE_FILE\n");
    return 2;
  }
  TApplication app(argc, argv);
  TFormBuild build = which == "full" ? FullBuild() : Unit1Build();
  TApplication::SetTitle(build.title);

  std::deque<QString> names{QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
  Seams().chooseFile = [&names](QFileDialog&) {
    if (names.empty()) return QString();
    QString name = names.front();
    names.pop_front();
    return name;
  };
  Seams().openInEditor = [](const std::filesystem::path&, QWidget*) {};

  TForm1 form(std::move(build));
  form.show();
  form.Button1->click();
  form.Button2->click();
  return app.exec();
}
