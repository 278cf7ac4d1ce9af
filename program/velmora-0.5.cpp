// SPDX-License-Identifier: MIT
// Velmora 0.5.
#include "Builds.h"
#include "Program.h"

// Runs the shared RunProgram with the build description from Unit1Build.
int main(int argc, char** argv) { return velmora::RunProgram(argc, argv, velmora::Unit1Build()); }
