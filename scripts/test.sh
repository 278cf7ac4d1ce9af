#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON
cmake --build build-test -j"$(nproc)"

# ---------------------------------------------------------------------------------------------
# Fuzz regression: every libFuzzer target (clang, ASan + UBSan) runs once over each input of
# its committed corpus. Seconds, not a fuzzing campaign; scripts/fuzz.sh runs those.
scripts/deps.sh clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF \
  -DBUILD_TESTING=OFF
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  log=build-fuzz/regression-$target.log
  if build-fuzz/bin/"$target" -runs=0 "$corpus" >"$log" 2>&1; then
    echo "Fuzz regression $target: $(tail -n 1 "$log")"
  else
    cat "$log" >&2
    echo "Fuzz regression failed: $target" >&2
    exit 1
  fi
done

# ---------------------------------------------------------------------------------------------
# Windows: Qt for mingw-w64 from Debian's source (built once into ~/.cache/velmora: about 25
# minutes on 2 cores the first time), both programs and every test cross-compiled, every test
# under Wine, the roads on the real Windows window and the installer (build-windows). About 5
# minutes on 2 cores once Qt is cached.
scripts/windows-tests.sh

# ---------------------------------------------------------------------------------------------
# Packaging: the release install tree and its metadata, the Debian package installed with
# apt-get, and a smoke run of each installed program (build-pkg). Under a minute.
scripts/package-tests.sh

# ---------------------------------------------------------------------------------------------
# The test suite of the sanitized build, last, so that its summary closes the output.
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
