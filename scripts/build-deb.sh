#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package into build-pkg/: a release build of the two programs with
# Debian's hardening flags taken from dpkg-buildflags, then cpack -G DEB. Prints the path of
# the package. Installs the build tools it needs that are missing.
#   scripts/build-deb.sh [build folder, default build-pkg]
#   JOBS=N   parallel jobs of the build (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
jobs=$(velmora_jobs)

scripts/deps.sh dpkg-dev file >&2
out=${1:-build-pkg}

# Debian's hardening flags from dpkg-buildflags: all of its hardening features (bindnow, the
# one not on by default, included), with two changes through its own maintainer variables.
# _FORTIFY_SOURCE=3 instead of 2: level 2 checks only the buffers whose size the compiler knows
# while compiling, and these programs make no such call (hardening-check finds no protected
# function); level 3 (gcc 12) checks those too and also those whose size is known when the
# call is made. -fstack-clash-protection, which Debian 12's dpkg-buildflags does not have yet.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CPPFLAGS_MAINT_STRIP=-D_FORTIFY_SOURCE=2
export DEB_CPPFLAGS_MAINT_APPEND=-D_FORTIFY_SOURCE=3
export DEB_CXXFLAGS_MAINT_APPEND=-fstack-clash-protection
# CMake reads no CPPFLAGS (which hold -D_FORTIFY_SOURCE): they go in front of the C++ flags.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DVELMORA_SANITIZE=OFF -DVELMORA_GUI=ON \
  -DBUILD_TESTING=OFF -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >&2
cmake --build "$out" -j"$jobs" >&2
rm -f "$out"/velmora_*.deb
(cd "$out" && cpack -G DEB >&2)
ls "$out"/velmora_*.deb
