#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts one program on the X server named by DISPLAY (a bare Xvfb, no window manager) and
# checks what a desktop sees of it: its window maps, with the given title and a client area
# of 386 x 502 pixels; its WM_CLASS is the desktop entry's StartupWMClass; its _NET_WM_ICON
# holds the icon in every size; it completes startup notification (it was started with a
# DESKTOP_STARTUP_ID, as a launcher does for StartupNotify=true, and must send "remove" for
# it once its window is shown). Then it closes the window as a click on the close box does,
# and the program must end by itself with status 0.
# Used by scripts/package-tests.sh and scripts/clean-install-test.sh.
#   X11_PROBE=<x11_probe> scripts/x11-check.sh <title> <desktop entry> <command...>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

[[ $# -ge 3 ]] || fail "usage: X11_PROBE=<x11_probe> scripts/x11-check.sh <title> <desktop entry> <command...>"
title=$1
desktop=$2
shift 2
[[ -n ${X11_PROBE:-} ]] || fail "X11_PROBE must name the x11_probe program (tests/smoke/x11_probe.cpp)"
probe=$X11_PROBE
[[ -x $probe ]] || fail "no program $probe (X11_PROBE)"
[[ -n ${DISPLAY:-} ]] || fail "no X server: DISPLAY is not set"
need_file "$desktop" "the desktop entry of \"$title\""
need_command xdotool "install xdotool"
need_command xwininfo "install x11-utils"
need_command xprop "install x11-utils"

# Fails for the program `title`, with what the program printed.
fail_program() {
  [[ -s ${tmp:-}/program.log ]] && sed 's/^/  program: /' "$tmp/program.log" >&2
  fail "\"$title\": $*"
}

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n $wm_class ]] || fail_program "$desktop has no StartupWMClass"
grep -qx 'StartupNotify=true' "$desktop" || fail_program "$desktop does not ask for startup notification"

tmp=$(mktemp -d)
listener=
program=
cleanup() {
  [[ -z $program ]] || kill "$program" 2>/dev/null || true
  [[ -z $listener ]] || kill "$listener" 2>/dev/null || true
  rm -rf "$tmp"
}
at_exit cleanup

# Listen for startup notification messages before the program starts.
"$probe" startup-messages >"$tmp/startup" &
listener=$!
for _ in $(seq 100); do
  grep -q '^x11_probe: listening' "$tmp/startup" && break
  sleep 0.05
done
startup_id="velmora-x11-check-$$-${RANDOM}_TIME0"

DESKTOP_STARTUP_ID=$startup_id "$@" >"$tmp/program.log" 2>&1 &
program=$!

# The title as an anchored regular expression ("Velmora" must not find "Velmora 0.5").
pattern="^$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$title")\$"
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$pattern" | head -n 1) ||
  fail_program "no visible window with this title within 60 s"
[[ -n $window ]] || fail_program "no visible window with this title"

info=$(xwininfo -id "$window")
size="$(sed -n 's/^ *Width: //p' <<<"$info")x$(sed -n 's/^ *Height: //p' <<<"$info")"
[[ $size == 386x502 ]] || fail_program "the window is $size, not 386x502"
grep -q 'Map State: IsViewable' <<<"$info" || fail_program "the window is not viewable"

# WM_CLASS(STRING) = "instance", "class": the class is what StartupWMClass names.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[[ $class == "$wm_class" ]] ||
  fail_program "WM_CLASS class is \"$class\", the desktop entry's StartupWMClass \"$wm_class\""

icons=$("$probe" icon-sizes "$window" | tr '\n' ' ')
[[ $icons == "16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 " ]] ||
  fail_program "_NET_WM_ICON holds $icons, not the eight sizes 16 to 256"

for _ in $(seq 100); do
  grep -qxF "remove: ID=$startup_id" "$tmp/startup" && break
  sleep 0.1
done
grep -qxF "remove: ID=$startup_id" "$tmp/startup" ||
  fail_program "startup notification was not completed (no \"remove: ID=$startup_id\")"

"$probe" close "$window" || fail_program "could not ask the window to close"
for _ in $(seq 300); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail_program "the program still runs 30 s after its window was closed"
status=0
wait "$program" || status=$?
program=
[[ $status -eq 0 ]] || fail_program "the program ended with status $status after its window was closed"

echo "x11-check: \"$title\" mapped at 386x502, WM_CLASS class $class, icon in 8 sizes," \
  "startup notification completed, closed with status 0"
