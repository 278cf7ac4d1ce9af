// SPDX-License-Identifier: MIT
#include "Program.h"

#include <QIcon>

#include <csignal>

#include "Application.h"
#include "MainWindow.h"

namespace velmora {

int RunProgram(int argc, char** argv, TFormBuild build) {
#ifndef _WIN32
  // A write beyond the file size limit fails with EFBIG, which "Add and save" reports as
  // "Disk full.", instead of ending the program with everything in the window.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // The programs have no command line: Qt gets the program's name only, so none of its own
  // options (-style, -qwindowgeometry, -reverse, ...) takes effect.
  static char fallbackName[] = "velmora";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  TApplication app(qtArgc, qtArgv);
  TApplication::SetTitle(build.title);
  TApplication::setDesktopFileName(build.desktopId);
  TForm1 form(std::move(build));
  // The window's icon, in all its sizes, for every other window of the program too.
  TApplication::setWindowIcon(form.windowIcon());
  form.show();
  return app.exec();
}

}  // namespace velmora
