// The 0.5 build, "Velmora 0.5": what it does differently from the full build.
#pragma once

#include "Build.h"

namespace velmora {

TFormBuild Unit1Build();

}  // namespace velmora
