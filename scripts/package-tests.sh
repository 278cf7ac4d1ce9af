#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release programs into build-pkg, checks what they install (exactly the expected
# files; the desktop entries and metainfo pass their validators), makes the Debian package,
# installs it with apt-get and starts each installed program on the offscreen platform: its
# window must come up, and the program must end cleanly when the window is closed.
# Installing needs root (or sudo); the package is removed again unless it was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh desktop-file-utils appstream dpkg-dev file

out=$PWD/build-pkg
fail() {
  echo "package-tests: $*" >&2
  exit 1
}

# The test and benchmark targets stay configured but unbuilt: an install rule for any of
# them would make the install below fail.
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DVELMORA_SANITIZE=OFF -DVELMORA_GUI=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$out" -j"$(nproc)" --target velmora velmora-0.5

# ---- What the install puts where ----
stage=$out/stage
rm -rf "$stage"
cmake --install "$out" --prefix "$stage" >/dev/null
expected="bin/velmora
bin/velmora-0.5
share/applications/org.velmora.Velmora.desktop
share/applications/org.velmora.Velmora05.desktop
share/icons/hicolor/32x32/apps/org.velmora.Velmora.png
share/icons/hicolor/64x64/apps/org.velmora.Velmora.png
share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg
share/metainfo/org.velmora.Velmora.metainfo.xml
share/metainfo/org.velmora.Velmora05.metainfo.xml"
installed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  fail "the install tree differs from the expected files (left: expected, right: installed)"
fi
file --brief "$stage/share/icons/hicolor/32x32/apps/org.velmora.Velmora.png" | grep -q '32 x 32' ||
  fail "the 32x32 icon is not 32 x 32 pixels"
desktop-file-validate "$stage"/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/share/metainfo/*.metainfo.xml
echo "package-tests: install tree and metadata are valid"

# ---- The Debian package ----
rm -f "$out"/velmora_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/velmora_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
echo "package-tests: $(basename "$deb") depends on: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  [[ "$depends" == *"$lib "* ]] || fail "the package does not depend on $lib"
done

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
was_installed=$(dpkg-query -W -f='${Status}' velmora 2>/dev/null || true)
if [[ "$was_installed" != "install ok installed" ]]; then
  trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmora >/dev/null' EXIT
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >/dev/null
[[ "$(dpkg-query -W -f='${Version}' velmora)" == "$(dpkg-deb --field "$deb" Version)" ]] ||
  fail "apt-get did not install the package just built"

# ---- Smoke test of the installed programs ----
# A small library preloaded into each program closes its window once it is on screen (see
# tests/smoke/close_window.cpp); the program must then end by itself with status 0.
shim=$out/smoke/libvelmora-close-window.so
mkdir -p "$out/smoke"
g++ -std=c++20 -O1 -Wall -Wextra -shared -fPIC tests/smoke/close_window.cpp \
  $(pkg-config --cflags --libs Qt6Widgets) -o "$shim"
for program in velmora:Velmora velmora-0.5:"Velmora 0.5"; do
  name=${program%%:*}
  title=${program#*:}
  log=$out/smoke/$name.log
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LD_PRELOAD="$shim" \
    timeout 60 "/usr/bin/$name" >"$log" 2>&1 || status=$?
  grep -qF "smoke: window \"$title\" 386x502 exposed" "$log" ||
    { cat "$log" >&2; fail "the window of the installed $name did not come up"; }
  grep -qF "smoke: closing the window" "$log" ||
    { cat "$log" >&2; fail "the window of the installed $name was not closed"; }
  [[ $status -eq 0 ]] ||
    { cat "$log" >&2; fail "the installed $name ended with status $status after its window closed"; }
  echo "package-tests: the installed $name opened its window \"$title\" and ended cleanly when it closed"
done
