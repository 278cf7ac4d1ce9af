#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled on Debian with mingw-w64: Qt and GoogleTest for Windows
# (built once into a cache, scripts/windows-qt.sh), then both programs and every test in
# build-windows/, the portable folder build-windows/dist/ (the two programs with exactly the
# DLLs and plugins they need, stripped, and the licence texts), its zip
# build-windows/Velmora-<version>-windows-x64.zip and the installer
# build-windows/Velmora-<version>-setup.exe (made from dist/ by makensis, the target
# `installer`); last it prints the three sizes.
# Usage: scripts/windows-build.sh   (JOBS=N: parallel jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD
out=$root/build-windows
jobs=$(velmora_jobs)

scripts/deps.sh g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build nsis

step "Qt and GoogleTest for mingw-w64"
cache=$(scripts/windows-qt.sh | tail -n 1)
[[ -f $cache/qt/.complete && -f $cache/gtest/.complete ]] || fail "no Qt build in $cache"
qt=$cache/qt

step "Configuring the programs and tests in $out"
mkdir -p "$out"
cmake -S . -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVELMORA_MINGW_STATIC_RUNTIME=OFF \
  -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt;$cache/gtest" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
  >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; fail "configure failed"; }

step "Building both programs and every test"
cmake --build "$out" -j"$jobs" >"$out/build.log" 2>&1 ||
  { grep -A20 '^FAILED' "$out/build.log" >&2 || tail -n 40 "$out/build.log" >&2
    fail "build failed ($out/build.log)"; }

step "The portable folder $out/dist"
rm -rf "$out/dist"
cmake --install "$out" --prefix "$out/dist" --strip >"$out/dist.log" 2>&1 ||
  { cat "$out/dist.log" >&2; fail "install into dist failed"; }
for f in velmora.exe velmora-0.5.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_de.qm LICENSE.txt; do
  [[ -f $out/dist/$f ]] || fail "dist/$f is missing"
done

step "The installer, made from $out/dist"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
installer=$out/Velmora-$version-setup.exe
cmake --build "$out" --target installer >"$out/installer.log" 2>&1 ||
  { tail -n 40 "$out/installer.log" >&2; fail "makensis failed ($out/installer.log)"; }
[[ -f $installer ]] || fail "no $installer"

step "The zip of the portable folder"
zip=$out/Velmora-$version-windows-x64.zip
rm -rf "$out/zip" "$zip"
mkdir -p "$out/zip"
cp -a "$out/dist" "$out/zip/Velmora-$version"
(cd "$out/zip" && cmake -E tar cf "$zip" --format=zip "Velmora-$version") || fail "no $zip"
rm -rf "$out/zip"

# The sizes the README gives: the files of dist/ (what the installer installs, and what the
# zip unpacks to), the zip and the installer, in MB of 1,000,000 bytes.
megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f MB (%d bytes)", b / 1e6, b }'; }
dist_bytes=$(find "$out/dist" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
step "Done:"
echo "  $out/dist: $(megabytes "$dist_bytes") in $(find "$out/dist" -type f | wc -l) files"
echo "  $zip: $(megabytes "$(stat -c %s "$zip")")"
echo "  $installer: $(megabytes "$(stat -c %s "$installer")")"
