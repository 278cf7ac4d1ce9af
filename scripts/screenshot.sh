#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the programs and saves a picture of each window after a finished comparison,
# drawn on the offscreen platform: docs/velmora.png, docs/velmora-0.5.png, on a screen scaled
# by 2 docs/velmora-scale2.png, and the full build with the hint of an entry shown,
# docs/velmora-hint.png. The two files compared lie in /tmp/texts, a name short enough for the
# path boxes to show the whole path; the folder is made for the run (it must not exist yet, so
# that no one else's folder is used) and removed afterwards.
#   scripts/screenshot.sh [build folder, default build]
#   JOBS=N   parallel jobs of the build (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${1:-build}
texts=/tmp/texts
[[ ! -e $texts ]] || fail "$texts exists; remove it first"
jobs=$(velmora_jobs)
cmake -S . -B "$build" -DVELMORA_GUI=ON -DVELMORA_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target velmora_screenshot

mkdir -m 700 "$texts" || fail "$texts exists; remove it first"
screen=
at_exit 'rm -rf "$texts" ${screen:+"$screen"}'
mkdir -p docs
for program in velmora velmora-0.5; do
  QT_QPA_PLATFORM=offscreen "$build"/bin/velmora_screenshot "$program" "docs/$program.png" "$texts"
  echo "docs/$program.png"
done
# The full build on a screen scaled by 2: texts and pictures drawn at double resolution, and
# nothing may be cut off.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build"/bin/velmora_screenshot velmora \
  docs/velmora-scale2.png "$texts"
echo "docs/velmora-scale2.png"
# The hint of an entry, on a screen of 1920 x 1080 so that it opens beside the pointer as on
# a desktop's screen.
screen=$(mktemp --suffix=.json)
echo '{"screens":[{"name":"screen","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' \
  >"$screen"
QT_QPA_PLATFORM="offscreen:configfile=$screen" "$build"/bin/velmora_screenshot velmora \
  docs/velmora-hint.png "$texts" --hint
echo "docs/velmora-hint.png"
