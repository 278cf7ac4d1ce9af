// SPDX-License-Identifier: MIT
// Runs the program entry of a build inside a test, with a use of the window inside its event
// loop. Each test that runs it runs best in a process of its own (as CTest runs them).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "Builds.h"
#include "MainWindow.h"
#include "Program.h"

namespace velmora {

// The use a test makes of the window, run inside the program's event loop once the window is
// shown; afterwards "Cancel and exit" ends the program.
inline std::function<void(TForm1&)>& PendingUse() {
  static std::function<void(TForm1&)> use;
  return use;
}

inline void RunThePendingUse() {
  if (!PendingUse()) return;
  QTimer::singleShot(0, qApp, [] {
    QTimer::singleShot(60000, qApp, [] {
      ADD_FAILURE() << "the use did not end";
      QCoreApplication::exit(2);
    });
    const std::function<void(TForm1&)> use = std::exchange(PendingUse(), nullptr);
    TForm1* form = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TForm1*>(widget)) form = f;
    if (!form) {
      ADD_FAILURE() << "no window";
      QCoreApplication::exit(1);
      return;
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    use(*form);
    if (form->isVisible()) QTest::mouseClick(form->Button7, Qt::LeftButton);
  });
}

// Runs the program entry of `build` with the command line `args`, and `use` inside it; then
// puts the seams back.
inline int RunProgramWith(std::vector<std::string> args, TFormBuild build,
                          std::function<void(TForm1&)> use) {
  static const bool registered = [] {
    qAddPreRoutine(RunThePendingUse);
    return true;
  }();
  (void)registered;
  PendingUse() = std::move(use);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int exitCode = RunProgram(static_cast<int>(args.size()), argv.data(), std::move(build));
  Seams() = TSeams::Defaults();
  return exitCode;
}

}  // namespace velmora
