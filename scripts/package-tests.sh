#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux packaging, judged as Debian and the desktops judge it:
#   - every picture in resources/ equals a fresh rendering of its drawing;
#   - the source package builds from debian/ (scripts/build-deb.sh, into build-pkg/deb), its
#     tests run at build time, and gives the package and its debug symbols package; the
#     package holds exactly the expected files, the upstream changelog and the user guide as
#     they are in the source; the desktop entries, the metainfo (appstreamcli --pedantic) and
#     the manual pages (man --warnings) pass their checkers;
#   - lintian --pedantic on the .dsc, the .changes and both packages reports nothing beyond
#     the overrides the source carries with their reasons (debian/source/lintian-overrides,
#     debian/velmora.lintian-overrides), and both programs pass hardening-check;
#   - the build is reproducible: a second build, without the tests, in another folder, at
#     another time, in another time zone and with another umask gives byte-identical
#     packages (compared with cmp; diffoscope shows where they differ, if it is installed);
#   - the package installs with apt-get; the autopkgtest (debian/tests/smoke) starts each
#     installed program offscreen; in German (LANG=de_DE.UTF-8) each shows Qt's German texts
#     under its English title; and on an X server (Xvfb) each window maps with its title and
#     size and completes startup notification.
# Installing needs root (or sudo); the package is removed again unless it was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scripts/deps.sh desktop-file-utils appstream dpkg-dev file lintian devscripts man-db \
  librsvg2-bin icoutils xvfb xauth x11-utils xdotool libx11-dev locales qt6-translations-l10n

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

# ---- The source package, built ----
build_log=$(mktemp)
built=$(scripts/build-deb.sh "$out/deb" 2>"$build_log") || { cat "$build_log" >&2; fail "building the package failed"; }
rm -f "$build_log"
dsc=$(grep '\.dsc$' <<<"$built")
changes=$(grep '\.changes$' <<<"$built")
deb=$(grep '/velmora_[^/]*\.deb$' <<<"$built")
dbgsym=$(grep '/velmora-dbgsym_[^/]*\.deb$' <<<"$built")
echo "package-tests: built $(basename "$dsc"), $(basename "$changes"), $(basename "$deb") and $(basename "$dbgsym")"

# ---- What the package puts where ----
unpacked=$out/unpacked
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
stage=$unpacked/usr
programs=(velmora velmora-0.5)
expected="bin/velmora
bin/velmora-0.5
share/applications/org.velmora.Velmora.desktop
share/applications/org.velmora.Velmora05.desktop
share/doc/velmora/changelog.Debian.gz
share/doc/velmora/changelog.gz
share/doc/velmora/copyright
share/doc/velmora/user-guide.md
share/doc/velmora/velmora-0.5.png
share/doc/velmora/velmora-hint.png
share/doc/velmora/velmora-scale2.png
share/doc/velmora/velmora.png
$(for size in 128 16 22 24 256 32 48 64; do
  echo "share/icons/hicolor/${size}x$size/apps/org.velmora.Velmora.png"
done)
share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg
share/lintian/overrides/velmora
share/man/man1/velmora-0.5.1.gz
share/man/man1/velmora.1.gz
share/metainfo/org.velmora.Velmora.metainfo.xml
share/metainfo/org.velmora.Velmora05.metainfo.xml"
installed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  fail "the package's files differ from the expected ones (left: expected, right: in the package)"
fi
# The upstream changelog and the user guide as the source has them (one text each).
zcat "$stage/share/doc/velmora/changelog.gz" | cmp - CHANGELOG.md ||
  fail "/usr/share/doc/velmora/changelog.gz is not CHANGELOG.md"
cmp "$stage/share/doc/velmora/user-guide.md" docs/user-guide.md ||
  fail "/usr/share/doc/velmora/user-guide.md is not docs/user-guide.md"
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
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ "$recommends" == "qt6-translations-l10n, xdg-utils" ]] ||
  fail "the package recommends \"$recommends\", not Qt's translations and xdg-utils (for the view buttons)"

# lintian applies the overrides the source and the package carry; any other tag, of any
# severity, fails.
lintian_log=$out/lintian.log
lintian --pedantic --display-info --show-overrides --color=never "$dsc" "$changes" "$deb" "$dbgsym" \
  >"$lintian_log" 2>&1 || { cat "$lintian_log" >&2; fail "lintian failed"; }
sed 's/^/  lintian: /' "$lintian_log"
if grep -E '^[EWIPX]: ' "$lintian_log" >&2; then
  fail "lintian --pedantic reports the tags above (fix them, or override one with its reason in debian/source/lintian-overrides or debian/velmora.lintian-overrides)"
fi
echo "package-tests: lintian --pedantic on the .dsc, the .changes and both packages reports nothing beyond $(grep -c '^O: ' "$lintian_log") overridden tags"

# Both programs as they are in the package, hardened by the flags of debian/rules.
# Control-flow protection is left out: Debian 12's C library start files carry no IBT/SHSTK
# mark, so no program linked on Debian 12 gets it, whatever its own flags.
for program in "${programs[@]}"; do
  hardening-check --nocfprotection "$unpacked/usr/bin/$program" ||
    fail "hardening-check finds $program unhardened"
done

# ---- Reproducible ----
# The same source built again elsewhere, later, without the tests (and so without the test
# libraries' part of the build), in another time zone, with another umask and another number
# of jobs: the packages must be the same bytes.
again=$out/repro/built-again-in-a-folder-with-another-name
again_log=$(mktemp)
rebuilt=$(env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck \
  JOBS=1 bash -c 'umask 0002 && exec scripts/build-deb.sh "$1"' - "$again" 2>"$again_log") ||
  { cat "$again_log" >&2; fail "building the package again failed"; }
rm -f "$again_log"
for first in "$deb" "$dbgsym"; do
  second=$(grep "/$(basename "$first")\$" <<<"$rebuilt")
  if ! cmp "$first" "$second"; then
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$first" "$second" | head -n 200 >&2 || true
    fi
    fail "$(basename "$first") differs between two builds of the same source"
  fi
done
echo "package-tests: two builds of the source package give the same $(basename "$deb") and $(basename "$dbgsym") ($(sha256sum "$deb" | cut -c1-16)...)"

# ---- Installed ----
was_installed=$(dpkg-query -W -f='${Status}' velmora 2>/dev/null || true)
[[ "$was_installed" == "install ok installed" ]] || remove_package=true
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
  --reinstall "$deb" >/dev/null
[[ "$(dpkg-query -W -f='${Version}' velmora)" == "$(dpkg-deb --field "$deb" Version)" ]] ||
  fail "apt-get did not install the package just built"
for program in "${programs[@]}"; do
  man -w "$program" >/dev/null || fail "man does not find the installed page of $program"
done

# The autopkgtest of the package, as autopkgtest runs it: from the source tree.
smoke=$out/smoke
rm -rf "$smoke"
mkdir -p "$smoke"
AUTOPKGTEST_TMP=$smoke debian/tests/smoke || fail "the autopkgtest debian/tests/smoke failed"

# In German: Qt's texts in German, the window's title in English. The locale is made here,
# into a folder of its own that LOCPATH names; Qt's German texts are those of
# qt6-translations-l10n.
shim=$smoke/libvelmora-close-window.so
mkdir -p "$smoke/locales"
localedef -c -i de_DE -f UTF-8 "$smoke/locales/de_DE.UTF-8" 2>/dev/null || true
[[ -s $smoke/locales/de_DE.UTF-8/LC_CTYPE ]] || fail "localedef made no de_DE.UTF-8 locale"
for program in velmora:Velmora velmora-0.5:"Velmora 0.5"; do
  name=${program%%:*}
  title=${program#*:}
  log=$smoke/$name.de.log
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE QT_QPA_PLATFORM=offscreen \
    LOCPATH="$smoke/locales" LANG=de_DE.UTF-8 LD_PRELOAD="$shim" timeout 60 "/usr/bin/$name" \
    >"$log" 2>&1 || status=$?
  grep -qF "smoke: window \"$title\" 386x502 exposed" "$log" && grep -qF 'smoke: Qt'"'"'s Cancel reads "Abbrechen"' "$log" &&
    [[ $status -eq 0 ]] || { cat "$log" >&2; fail "the installed $name in German: no window \"$title\" with Qt's German texts (status $status)"; }
  echo "package-tests: the installed $name in German shows Qt's \"Abbrechen\" under its title \"$title\""
done

probe=$smoke/x11_probe
g++ -std=c++20 -O1 -Wall -Wextra tests/smoke/x11_probe.cpp -lX11 -o "$probe"

# ---- The installed programs on X11 ----
# An X server of its own, on the first free display number.
xvfb_start 1280x1024x24
for program in velmora:Velmora:org.velmora.Velmora velmora-0.5:"Velmora 0.5":org.velmora.Velmora05; do
  IFS=: read -r name title id <<<"$program"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM X11_PROBE="$probe" \
    scripts/x11-check.sh "$title" "/usr/share/applications/$id.desktop" "/usr/bin/$name"
done
