// SPDX-License-Identifier: MIT
// The program entry shared by both builds.
#pragma once

#include "Builds.h"

namespace velmora {

// Initialises the application, sets its title, creates the window of `build`, runs the event
// loop until the window closes, and returns the exit code.
int RunProgram(int argc, char** argv, TFormBuild build);

}  // namespace velmora
