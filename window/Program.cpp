// SPDX-License-Identifier: MIT
#include "Program.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

#include "Application.h"
#include "MainWindow.h"

namespace velmora {

bool InstallQtTranslations(QApplication& app) {
  // On Windows the translations lie in the folder "translations" beside the program.
  QStringList folders;
#ifdef _WIN32
  folders << QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#endif
  folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The window keeps its layout in every language, a right-to-left one too: only Qt's words
  // are translated, and Velmora's own texts are English.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  // Qt's base module's own file (qtbase_de.qm), or the one windeployqt merges Qt's into
  // (qt_de.qm).
  auto* translator = new QTranslator(&app);
  for (const QString& folder : folders)
    for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qt")})
      if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        return QCoreApplication::installTranslator(translator);
  delete translator;
  return false;
}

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
  InstallQtTranslations(app);
  TApplication::SetTitle(build.title);
  TApplication::setDesktopFileName(build.desktopId);
  TForm1 form(std::move(build));
  // The window's icon, in all its sizes, for every other window of the program too.
  TApplication::setWindowIcon(form.windowIcon());
  form.show();
  return app.exec();
}

}  // namespace velmora
