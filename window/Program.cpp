// SPDX-License-Identifier: MIT
#include "Program.h"

#include <QIcon>

#include "Application.h"
#include "MainWindow.h"

namespace velmora {

int RunProgram(int argc, char** argv, TFormBuild build) {
  TApplication app(argc, argv);
  TApplication::SetTitle(build.title);
  TApplication::setDesktopFileName(build.desktopId);
  TForm1 form(std::move(build));
  // The window's icon, in all its sizes, for every other window of the program too.
  TApplication::setWindowIcon(form.windowIcon());
  form.show();
  return app.exec();
}

}  // namespace velmora
