#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The error box as a person meets it on a real X server: each program of a build folder is
# started on its own Xvfb, bare and then under a window manager (openbox); the "..." button of
# the dictionary box is clicked with xdotool, the name of a file that does not exist is typed
# into the file dialog and Enter pressed. The error box must then be on the screen, painted:
# the screen where the box is (read from the root window, as a screen capture reads it) must
# show the box's light face with dark text on it, not a black or empty rectangle. Then Enter
# closes the box and the window goes on.
#
#   scripts/error-box-road.sh [BUILD_DIR]     # default build-test; the pictures land in
#                                             # BUILD_DIR/error-box-road/
#
# Note: `xwd -root` is no such capture. Qt gives its windows a colormap of their own, and xwd
# then puts the picture together window by window, which leaves some windows black that are
# painted on the screen (any two X windows with a private colormap, one above the other,
# show it). The probe reads the screen itself.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-test}
scripts/deps.sh xvfb xdotool openbox x11-utils libx11-dev g++

out=$build/error-box-road
rm -rf "$out"
mkdir -p "$out"
probe=$out/x11_probe
g++ -std=c++20 -O1 -Wall -Wextra tests/smoke/x11_probe.cpp -lX11 -o "$probe"

xvfb=
wm=
program=
cleanup() {
  for pid in $program $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
  echo "error-box-road: $*" >&2
  [[ -s ${log:-} ]] && sed 's/^/  program: /' "$log" >&2
  exit 1
}

# The window of `pid` named exactly "$2" other than the one in "$3" (a list of ids), when shown.
other_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null); do
    grep -qx "$id" <<<"$3" || {
      echo "$id"
      return 0
    }
  done
  return 1
}

road() {
  local name=$1 title=$2 manager=$3 case=$1-$3
  log=$out/$case.log
  displayfd=$out/$case.display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >"$out/$case.xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $displayfd ]] && break
    sleep 0.1
  done
  [[ -s $displayfd ]] || fail "$case: Xvfb did not start"
  export DISPLAY=":$(cat "$displayfd")"
  if [[ $manager == openbox ]]; then
    openbox --sm-disable >"$out/$case.openbox.log" 2>&1 &
    wm=$!
    sleep 1
  fi

  # A name that names no file.
  local missing=$PWD/$out/no-such-file-$RANDOM.txt
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 \
    "$build/bin/$name" >"$log" 2>&1 &
  program=$!
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program" --name "^$title\$" |
    head -n 1) || fail "$case: no window"
  sleep 0.5
  # The "..." button of the box "Velmora file": the same place in both builds.
  xdotool mousemove --window "$window" 240 52 click 1
  local dialog=
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --pid "$program" --name '^Open$' 2>/dev/null | head -n 1) &&
      [[ -n $dialog ]] && break
    sleep 0.1
  done
  [[ -n $dialog ]] || fail "$case: the file dialog did not open"
  sleep 0.5
  xdotool type --delay 10 "$missing"
  xdotool key Return

  local box=
  for _ in $(seq 100); do
    box=$(other_window "$program" "$title" "$window") && break
    sleep 0.1
  done
  [[ -n $box ]] || fail "$case: no error box"
  # The box painted at once: a second is what a person gives it.
  sleep 1
  local seen
  seen=$("$probe" screen-area "$box" "$out/$case.ppm") || fail "$case: cannot read the screen"
  echo "error-box-road: $case: $seen"
  local pixels colours dark light rect
  read -r _ pixels _ colours _ dark _ light _ rect <<<"$seen"
  # The box's face is light; its text and stop icon are dark, and some pixels are neither.
  ((light * 2 > pixels)) || fail "$case: the error box is not painted on the screen ($seen)"
  ((dark * 200 > pixels && dark * 4 < pixels)) || fail "$case: no text in the error box ($seen)"
  ((colours >= 8)) || fail "$case: the error box shows only $colours colours ($seen)"

  xdotool key Return
  for _ in $(seq 50); do
    other_window "$program" "$title" "$window" >/dev/null || break
    sleep 0.1
  done
  ! other_window "$program" "$title" "$window" >/dev/null || fail "$case: Enter left the box open"
  kill -0 "$program" 2>/dev/null || fail "$case: the program ended"
  # A box that was never painted would have left the window's pixels there: the same place
  # with the box gone must look otherwise.
  sleep 0.5
  # shellcheck disable=SC2086 # the rectangle's four numbers
  "$probe" screen-area $rect "$out/$case.after.ppm" >/dev/null || fail "$case: cannot read the screen"
  ! cmp -s "$out/$case.ppm" "$out/$case.after.ppm" ||
    fail "$case: the screen looked the same with the error box as without it"

  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  if [[ -n $wm ]]; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

for manager in bare openbox; do
  road velmora "Velmora" "$manager"
  road velmora-0.5 "Velmora 0.5" "$manager"
done
echo "error-box-road: the error box is painted on the screen in both builds, with and without a window manager"
