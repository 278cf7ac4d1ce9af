#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick edit-build-test loop: the formatting check, then the sanitized build and its test
# suite, as scripts/test.sh runs them, without the fuzz regression, the Windows tests and the
# packaging stage (which installs and removes the Debian package). Incremental: it shares the
# build folder build-test with scripts/test.sh. Arguments go to ctest:
#   scripts/check.sh                 # every test
#   scripts/check.sh -R Layout       # the tests whose names match
#   JOBS=N scripts/check.sh          # N parallel jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
jobs=$(velmora_jobs)

scripts/format-check.sh
scripts/deps.sh  # installs only what is missing, the first time

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" "$@"
