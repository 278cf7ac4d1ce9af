#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux packaging, judged as Debian and the desktops judge it:
#   - every picture in resources/ equals a fresh rendering of its drawing;
#   - the release build (scripts/build-deb.sh, into build-pkg) installs exactly the expected
#     files; the desktop entries, the metainfo (appstreamcli --pedantic) and the manual pages
#     (man --warnings) pass their checkers;
#   - the Debian package passes lintian --pedantic, apart from the overrides it carries with
#     their reasons (packaging/debian/lintian-overrides), and both programs in it pass
#     hardening-check;
#   - the package installs with apt-get, and each installed program opens its window and ends
#     cleanly when the window closes, on Qt's offscreen platform and on an X server (Xvfb),
#     where its window must map with its title and size and complete startup notification.
# Installing needs root (or sudo); the package is removed again unless it was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scripts/deps.sh desktop-file-utils appstream dpkg-dev file lintian devscripts man-db \
  librsvg2-bin icoutils xvfb xauth x11-utils xdotool libx11-dev

out=$PWD/build-pkg
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || fail "run as root or install sudo (the package is installed with apt-get)"
  sudo=(sudo)
fi
remove_package=false
cleanup() {
  if $remove_package; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmora >/dev/null || true
  fi
}
at_exit cleanup

# ---- The pictures ----
scripts/render-icons.sh --check

# ---- What the install puts where ----
build_log=$(mktemp)
deb=$(scripts/build-deb.sh "$out" 2>"$build_log") || { cat "$build_log" >&2; fail "building the package failed"; }
rm -f "$build_log"
stage=$out/stage
rm -rf "$stage"
cmake --install "$out" --prefix "$stage" >/dev/null
programs=(velmora velmora-0.5)
expected="bin/velmora
bin/velmora-0.5
share/applications/org.velmora.Velmora.desktop
share/applications/org.velmora.Velmora05.desktop
$(for size in 128 16 22 24 256 32 48 64; do
  echo "share/icons/hicolor/${size}x$size/apps/org.velmora.Velmora.png"
done)
share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg
share/man/man1/velmora-0.5.1.gz
share/man/man1/velmora.1.gz
share/metainfo/org.velmora.Velmora.metainfo.xml
share/metainfo/org.velmora.Velmora05.metainfo.xml"
installed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  fail "the install tree differs from the expected files (left: expected, right: installed)"
fi
for png in "$stage"/share/icons/hicolor/*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file --brief "$png" | grep -q "${size%x*} x ${size#*x}," || fail "$png is not $size pixels"
done

desktop-file-validate "$stage"/share/applications/*.desktop
for entry in org.velmora.Velmora:velmora org.velmora.Velmora05:velmora-0.5; do
  file=$stage/share/applications/${entry%%:*}.desktop
  grep -qx "Exec=${entry#*:}" "$file" || fail "$file does not start ${entry#*:}"
  grep -qx "StartupWMClass=${entry#*:}" "$file" ||
    fail "$file: StartupWMClass is not ${entry#*:}, the WM_CLASS Qt gives the program"
done

# appstreamcli validate --pedantic: every note fails the test, except these two.
#   cid-contains-uppercase-letter: the ids org.velmora.Velmora and org.velmora.Velmora05 are
#     also the names of the desktop entries and of the icon, and the desktop file name the
#     programs announce; AppStream allows upper case, and renaming would orphan the launchers
#     users have pinned.
#   unknown-tag developer: <developer id="..."> is AppStream 1.0's element; Debian 12's
#     appstreamcli (0.16) does not know it yet and reads <developer_name>, which the files
#     carry as well.
notes=$(appstreamcli validate --pedantic --no-net --no-color "$stage"/share/metainfo/*.metainfo.xml 2>&1) ||
  { echo "$notes" >&2; fail "the metainfo does not validate"; }
echo "$notes"
unexpected=$(grep -E '^ +[EWIP]: ' <<<"$notes" |
  grep -vE '^ +P: org\.velmora\.Velmora(05)?:[0-9]+: cid-contains-uppercase-letter org\.velmora\.Velmora(05)?$' |
  grep -vE '^ +I: org\.velmora\.Velmora(05)?:[0-9]+: unknown-tag developer$' || true)
[[ -z $unexpected ]] || { echo "$unexpected" >&2; fail "appstreamcli has notes beyond the two accepted ones"; }

for program in "${programs[@]}"; do
  page=$stage/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "$warnings" >&2; fail "man --warnings finds faults in $program.1"; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q "^NAME" || fail "$program.1 does not render"
done
echo "package-tests: install tree, desktop entries, metainfo and manual pages are valid"

# ---- The Debian package ----
depends=$(dpkg-deb --field "$deb" Depends)
echo "package-tests: $(basename "$deb") depends on: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  [[ "$depends" == *"$lib "* ]] || fail "the package does not depend on $lib"
done

# lintian applies the overrides the package carries; any other tag, of any severity, fails.
lintian_log=$out/lintian.log
lintian --pedantic --display-info --show-overrides --color=never "$deb" >"$lintian_log" 2>&1 ||
  { cat "$lintian_log" >&2; fail "lintian failed"; }
sed 's/^/  lintian: /' "$lintian_log"
if grep -E '^[EWIPX]: ' "$lintian_log" >&2; then
  fail "lintian --pedantic reports the tags above (fix them, or override one with its reason in packaging/debian/lintian-overrides)"
fi
echo "package-tests: lintian --pedantic reports nothing beyond $(grep -c '^O: ' "$lintian_log") overridden tags"

# Both programs as they are in the package, hardened by the flags of scripts/build-deb.sh.
# Control-flow protection is left out: Debian 12's C library start files carry no IBT/SHSTK
# mark, so no program linked on Debian 12 gets it, whatever its own flags.
unpacked=$out/unpacked
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
for program in "${programs[@]}"; do
  hardening-check --nocfprotection "$unpacked/usr/bin/$program" ||
    fail "hardening-check finds $program unhardened"
done

was_installed=$(dpkg-query -W -f='${Status}' velmora 2>/dev/null || true)
[[ "$was_installed" == "install ok installed" ]] || remove_package=true
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >/dev/null
[[ "$(dpkg-query -W -f='${Version}' velmora)" == "$(dpkg-deb --field "$deb" Version)" ]] ||
  fail "apt-get did not install the package just built"
for program in "${programs[@]}"; do
  man -w "$program" >/dev/null || fail "man does not find the installed page of $program"
done

# ---- Smoke test of the installed programs, offscreen ----
# A small library preloaded into each program closes its window once it is on screen (see
# tests/smoke/close_window.cpp); the program must then end by itself with status 0.
shim=$out/smoke/libvelmora-close-window.so
probe=$out/smoke/x11_probe
mkdir -p "$out/smoke"
g++ -std=c++20 -O1 -Wall -Wextra -shared -fPIC tests/smoke/close_window.cpp \
  $(pkg-config --cflags --libs Qt6Widgets) -o "$shim"
g++ -std=c++20 -O1 -Wall -Wextra tests/smoke/x11_probe.cpp -lX11 -o "$probe"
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

# ---- The installed programs on X11 ----
# An X server of its own, on the first free display number.
xvfb_start 1280x1024x24
for program in velmora:Velmora:org.velmora.Velmora velmora-0.5:"Velmora 0.5":org.velmora.Velmora05; do
  IFS=: read -r name title id <<<"$program"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM X11_PROBE="$probe" \
    scripts/x11-check.sh "$title" "/usr/share/applications/$id.desktop" "/usr/bin/$name"
done
