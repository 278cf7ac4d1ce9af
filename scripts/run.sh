#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the one program it starts, and starts it: scripts/run.sh [velmora|velmora-0.5]
# Installs only what building the programs needs; the build (build-run) has no tests,
# benchmarks or developer tools.
#   JOBS=N   parallel jobs of the build (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

program=${1:-velmora}
case "$program" in
  velmora|velmora-0.5) ;;
  *) echo "usage: scripts/run.sh [velmora|velmora-0.5]" >&2; exit 2 ;;
esac
jobs=$(velmora_jobs)
[[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]] ||
  fail "no display to show the window on: DISPLAY and WAYLAND_DISPLAY are not set"

scripts/deps.sh --build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=OFF
cmake --build build-run -j"$jobs" --target "$program"
exec build-run/bin/"$program"
