// SPDX-License-Identifier: MIT
// The two builds as the rows of a test that runs once per build, the same in every test
// program: a test of the full build ends in /Full, one of the 0.5 build in /Velmora05.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Builds.h"

namespace velmora::testing {

struct BuildCase {
  const char* name;  // the row name
  TFormBuild (*build)();
  bool is05;  // the 0.5 build

  // What a test expects of this build: `full` in the full build, `build05` in the 0.5 build.
  template <typename T>
  T Pick(T full, T build05) const {
    return is05 ? build05 : full;
  }
};
inline void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

inline const BuildCase kBuilds[] = {
    {"Full", FullBuild, false},
    {"Velmora05", Unit1Build, true},
};

// The row name of a test over kBuilds: INSTANTIATE_TEST_SUITE_P(Builds, T, ValuesIn(kBuilds),
// BuildName).
inline std::string BuildName(const ::testing::TestParamInfo<BuildCase>& info) {
  return info.param.name;
}

}  // namespace velmora::testing
