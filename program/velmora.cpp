// SPDX-License-Identifier: MIT
// Velmora: the full build.
#include "Builds.h"
#include "Program.h"

int main(int argc, char** argv) { return velmora::RunProgram(argc, argv, velmora::FullBuild()); }
