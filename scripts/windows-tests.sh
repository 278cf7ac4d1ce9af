#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-compiles the word lists and their tests for 64-bit Windows with Debian's mingw-w64 and
# runs the tests under Wine, headless. GoogleTest is built for Windows from Debian's googletest
# source package. Everything lands in build-mingw/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 googletest

root=$PWD
out=$root/build-mingw
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# Wine keeps its Windows folder (the prefix) inside the build folder, shows no dialogs, asks
# for no display (the tests are console programs) and stays quiet.
export WINEPREFIX=$out/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [[ ! -f $out/gtest/lib/libgtest.a ]]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/gtest" >/dev/null
  cmake --build "$out/googletest" -j"$(nproc)" >/dev/null
  cmake --install "$out/googletest" >/dev/null
fi

cmake -S . -B "$out/velmora" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF -DCMAKE_FIND_ROOT_PATH="$out/gtest" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$out/velmora" -j"$(nproc)"

# Create the prefix once before the tests start in parallel, and keep one Wine server for the
# whole run instead of one per test program.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p 60
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1
ctest --test-dir "$out/velmora" --output-on-failure -j"$(nproc)"

# Run by root, Wine lets writers into read-only files (it maps the read-only attribute to file
# modes, which root passes), so that test skips above. Run it once more as an ordinary user.
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
  home=$(mktemp -d)
  trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$home"' EXIT
  cp "$out/velmora/bin/words_windows_tests.exe" "$home/"
  chown -R nobody:nogroup "$home"
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env HOME="$home" WINEPREFIX="$home/prefix")
  log=$out/read-only-as-nobody.log
  "${as_nobody[@]}" "$wine" "$home/words_windows_tests.exe" \
    --gtest_filter=WindowsFileTest.ReadOnlyFileRefusesTheAppend >"$log" 2>&1 || true
  "${as_nobody[@]}" "$wineserver" -k 2>/dev/null || true
  if grep -q '^\[  PASSED  \] 1 test\.' "$log" && ! grep -q 'SKIPPED' "$log"; then
    echo "WindowsFileTest.ReadOnlyFileRefusesTheAppend passed as user nobody"
  else
    cat "$log" >&2
    echo "WindowsFileTest.ReadOnlyFileRefusesTheAppend failed as user nobody" >&2
    exit 1
  fi
fi
