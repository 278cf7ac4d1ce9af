#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, checks the formatting, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test headless.
#   JOBS=N   parallel jobs of the builds and the test runs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
jobs=$(velmora_jobs)
export JOBS=$jobs  # for the stages below

# Formatting first: a C++ file that .clang-format rejects fails the run within seconds.
scripts/format-check.sh

scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON
cmake --build build-test -j"$jobs"

# ---------------------------------------------------------------------------------------------
# Clang: the whole project (word lists, window, both programs, tests, benchmarks, tools) and the
# libFuzzer targets built with clang-14, every warning an error (build-clang). Then the fuzz
# regression: every libFuzzer target (ASan + UBSan) runs once over each input of its committed
# corpus. Seconds, not a fuzzing campaign; scripts/fuzz.sh runs those.
scripts/deps.sh clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-clang -j"$jobs"
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  log=build-clang/regression-$target.log
  if build-clang/bin/"$target" -runs=0 "$corpus" >"$log" 2>&1; then
    echo "Fuzz regression $target: $(tail -n 1 "$log")"
  else
    cat "$log" >&2
    fail "fuzz regression failed: $target"
  fi
done

# ---------------------------------------------------------------------------------------------
# Windows: Qt for mingw-w64 from Debian's source (built once into ~/.cache/velmora: about 25
# minutes on 2 cores the first time), both programs and every test cross-compiled, every test
# under Wine, the roads on the real Windows window and the installer (build-windows). About 5
# minutes on 2 cores once Qt is cached.
scripts/windows-tests.sh

# ---------------------------------------------------------------------------------------------
# Packaging: the pictures against their drawings; the Debian source package built from debian/
# (its tests run in the build), its files and metadata, lintian --pedantic on all it makes,
# hardening-check, a second build compared byte for byte; the package installed with apt-get,
# its autopkgtest, and each installed program started offscreen, in German and on X11
# (build-pkg). A few minutes.
scripts/package-tests.sh

# ---------------------------------------------------------------------------------------------
# Screen readers: the window of each build on a real AT-SPI bus (its own Xvfb, session bus and
# accessibility bus), explored and ticked as a screen reader meets it. Seconds.
tests/atspi/run.sh build-test

# ---------------------------------------------------------------------------------------------
# Roads on a real X server: each program on an Xvfb of its own, driven with xdotool as a person
# drives it: files dragged in with real XDND drags from a drag source of our own along paths
# that enter the window outside the boxes, and Enter, keypad Enter and Space after "Add and
# save" (clicked and pressed from the keyboard). About 2 minutes.
tests/roads/run.sh build-test

# ---------------------------------------------------------------------------------------------
# The error box on a real X server: each program on its own Xvfb, bare and under openbox, a
# missing file's name typed into the file dialog with xdotool, and the screen read where the
# box is: it must be painted there. Seconds.
scripts/error-box-road.sh build-test

# ---------------------------------------------------------------------------------------------
# The test suite of the sanitized build, last, so that its summary closes the output.
ctest --test-dir build-test --output-on-failure -j"$jobs"
