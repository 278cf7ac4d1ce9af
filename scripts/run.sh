#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the one program it starts, and starts it: scripts/run.sh [velmora|velmora-0.5]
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

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs" --target "$program"
exec build/bin/"$program"
