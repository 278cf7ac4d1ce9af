// SPDX-License-Identifier: MIT
#include "Program.h"

#include <QIcon>

#include "Application.h"
#include "MainWindow.h"

namespace velmora {

int RunProgram(int argc, char** argv, TFormBuild build) {
  TApplication app(argc, argv);
  TApplication::SetTitle(build.title);
  TApplication::setWindowIcon(QIcon(":/velmora/velmora.png"));
  TApplication::setDesktopFileName(build.desktopId);
  TForm1 form(std::move(build));
  form.show();
  return app.exec();
}

}  // namespace velmora
