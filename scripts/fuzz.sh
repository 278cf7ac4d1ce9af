#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a chosen time.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default: 600 seconds, every target)
#   WORKERS=N   parallel fuzzing processes per target (default 2)
#   JOBS=N      parallel jobs of the build (default: all cores)
# New inputs go to build-fuzz/corpus/<target> (the committed seeds in fuzz/corpus/<target>
# are read, never written); crashes go to build-fuzz/artifacts/<target>/ and stop the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

seconds=${1:-600}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }
shift || true
workers=${WORKERS:-2}
[[ "$workers" =~ ^[1-9][0-9]*$ ]] || { echo "WORKERS must be a positive number" >&2; exit 2; }
jobs=$(velmora_jobs)

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for t in "${targets[@]}"; do
  [[ -d "fuzz/corpus/$t" ]] || { echo "unknown fuzz target: $t" >&2; exit 2; }
done

scripts/deps.sh clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF \
  -DBUILD_TESTING=OFF
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
root=$(pwd)
for t in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$t
  artifacts=$root/build-fuzz/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  echo "== $t: $seconds s, $workers workers"
  "$root/build-fuzz/bin/$t" -fork="$workers" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$t"
done
