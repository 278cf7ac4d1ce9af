// SPDX-License-Identifier: MIT
// The program entry shared by both builds.
#pragma once

#include "Builds.h"

class QApplication;

namespace velmora {

// Qt's own texts (the file dialog's buttons and labels, the OK of a message box) in the user's
// language: installs Qt's translation of them for the system locale, from Qt's translations
// folder (on Windows first from "translations" beside the program). Velmora's own texts stay
// as they are. Returns whether a translation was found.
bool InstallQtTranslations(QApplication& app);

// Initialises the application, installs Qt's translations, sets its title, creates the window
// of `build`, runs the event loop until the window closes, and returns the exit code.
int RunProgram(int argc, char** argv, TFormBuild build);

}  // namespace velmora
