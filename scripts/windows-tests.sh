#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build under Wine, headless: builds it (scripts/windows-build.sh: Qt for
# mingw-w64 from the cache, both programs, every test, dist/ and the installer), then runs
#   1. every test program under wine64: the window tests on the offscreen platform, and those
#      where text layout matters on Qt's windows platform, on an Xvfb display;
#   2. the two roads on the real Windows window (scripts/windows-roads.sh);
#   3. the installer in a fresh Wine prefix (scripts/windows-installer-test.sh).
# Everything lands in build-windows/. JOBS=N: parallel jobs of the build and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD
out=$root/build-windows
jobs=$(velmora_jobs)

scripts/deps.sh wine64 xvfb xdotool x11-utils xclip fonts-wine procps
scripts/windows-build.sh

# shellcheck source=scripts/windows-wine.sh
source scripts/windows-wine.sh
wine_session "$out/wineprefix"

step "Every test program under Wine"
ctest_log=$out/ctest.log
if ! wine_drop_root ctest --test-dir "$out" --output-on-failure -j"$jobs" --timeout 300 \
  >"$ctest_log" 2>&1; then
  cat "$ctest_log"
  fail "tests failed under Wine"
fi
grep -E '^[0-9]+% tests passed|Total Test time' "$ctest_log"
if grep -q -E 'Skipped|\*\*\*Not Run|\[  SKIPPED \]' "$ctest_log"; then
  grep -E 'Skipped|Not Run|SKIPPED' "$ctest_log"
  fail "tests were skipped under Wine"
fi

step "The roads on the real window"
scripts/windows-roads.sh

step "The installer"
scripts/windows-installer-test.sh

step "Done"
