#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the one program it starts, and starts it: scripts/run.sh [velmora|velmora-0.5]
# Installs only what building the programs needs; the build (build-run) has no tests,
# benchmarks or developer tools.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-velmora}
case "$program" in
  velmora|velmora-0.5) ;;
  *) echo "usage: scripts/run.sh [velmora|velmora-0.5]" >&2; exit 2 ;;
esac

scripts/deps.sh --build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=OFF
cmake --build build-run -j"$(nproc)" --target "$program"
exec build-run/bin/"$program"
