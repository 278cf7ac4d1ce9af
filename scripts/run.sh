#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the one program it starts, and starts it: scripts/run.sh [velmora|velmora-0.5]
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-velmora}
case "$program" in
  velmora|velmora-0.5) ;;
  *) echo "usage: scripts/run.sh [velmora|velmora-0.5]" >&2; exit 2 ;;
esac

scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target "$program"
exec build/bin/"$program"
