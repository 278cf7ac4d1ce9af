// Velmora 0.5.
#include "Program.h"
#include "Builds.h"

int main(int argc, char** argv) { return velmora::RunProgram(argc, argv, velmora::Unit1Build()); }
