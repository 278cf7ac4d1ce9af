#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The memory of a long session of the whole program, as a person goes through it: the program
# started on its own Xvfb, the dictionary chosen, then ROUNDS rounds of choosing the compare
# file (its name typed into the file dialog with xdotool, then Enter: the comparison),
# "Deselect all" and "Add and save" (which appends only a space per entry), and last "Cancel
# and exit". It prints the resident memory (VmRSS) after the first round and every 50 rounds,
# and fails when the last is more than SLACK KiB above the one after round 50, the level a
# session settles at: memory that grows round after round.
#
#   bench/session-memory.sh [ROUNDS=500] [PROGRAM=build-bench-window/bin/velmora] [SLACK=1024]
#
# A release build is what it measures (the sanitizers' bookkeeping grows by itself); with no
# PROGRAM given it builds velmora in build-bench-window. About half a second a round: each step waits
# for what the window shows (the dialog open and focused, then gone, the window focused again,
# the dictionary grown), not for a fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

rounds=${1:-500}
program=${2:-}
slack=${3:-1024}
scripts/deps.sh xvfb xdotool
if [[ -z $program ]]; then
  # A folder of its own: bench/compare.sh configures build-bench without the window.
  cmake -S . -B build-bench-window -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=ON \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-bench-window -j"${JOBS:-$(nproc)}" --target velmora >/dev/null
  program=build-bench-window/bin/velmora
fi

work=$(mktemp -d)
pid=
at_exit 'rm -rf "$work"'

# A dictionary of 2,000 words and a text of 12,000 words, 3,000 of them not in it.
awk 'function word(i,  w, k) {
       w = "w"
       for (k = 0; k < 4; ++k) { w = w substr("abcdefghijklmnopqrstuvwxyz", i % 26 + 1, 1); i = int(i / 26) }
       return w
     }
     BEGIN {
       for (i = 0; i < 2000; ++i) print word(i) > "'"$work/dictionary.txt"'"
       for (i = 0; i < 12000; ++i) printf "%s%s", word((i * 7919) % 5000), (i % 12 == 11 ? ".\n" : " ") > "'"$work/text.txt"'"
     }'

xvfb_start 1280x1024x24  # stopped after the program (exit steps run last added first)
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$program" >"$work/program.log" 2>&1 &
pid=$!
at_exit '[[ -z $pid ]] || kill "$pid" 2>/dev/null'
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmora' | head -n 1)
sleep 0.5

# The file dialog's window, when it is shown. --all: the pid and the name both, where xdotool
# would take either by itself (and so find the main window).
dialog() { xdotool search --all --onlyvisible --pid "$pid" --name '^Open$' 2>/dev/null | head -n 1; }
# Waits up to 20 s until the command succeeds.
wait_for() {
  local _
  for _ in $(seq 400); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
shown=
dialog_open() { shown=$(dialog) && [[ -n $shown ]] && [[ $(xdotool getwindowfocus) == "$shown" ]]; }
dialog_closed() { [[ -z $(dialog) ]]; }
window_active() { [[ $(xdotool getwindowfocus) == "$window" ]]; }
# Clicks the "..." button at x, y of the window and types the name into the file dialog,
# once it is shown and has the keyboard; done when the window has the keyboard again, which
# it takes once it has read the file (and compared).
choose() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  wait_for dialog_open || fail "the file dialog did not open"
  xdotool type --delay 2 "$3"
  xdotool key Return
  if ! wait_for dialog_closed; then
    # Keys typed while the dialog was still busy opening can be lost: typed once more over
    # what the name field holds, as a person would.
    xdotool key ctrl+a
    xdotool type --delay 2 "$3"
    xdotool key Return
    wait_for dialog_closed || fail "the file dialog did not take the name $3"
  fi
  wait_for window_active || fail "the window did not come back after the file dialog"
}
size() { stat -c %s "$work/dictionary.txt"; }
grown() { (($(size) > $1)); }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
anonymous() { awk '/^Anonymous:/ {print $2}' "/proc/$pid/smaps_rollup"; }

choose 240 52 "$work/dictionary.txt"
printf '%-8s %10s %10s\n' round "RSS KiB" "anon KiB"
settled=0
last=0
for ((round = 1; round <= rounds; ++round)); do
  before=$(size)
  # "Add and save" appends a space for each of the 3,000 entries: the round is over when the
  # dictionary has grown.
  choose 240 148 "$work/text.txt"
  xdotool mousemove --window "$window" 300 264 click 1  # "Deselect all"
  xdotool mousemove --window "$window" 64 468 click 1   # "Add and save"
  wait_for grown "$before" || fail "round $round: \"Add and save\" wrote nothing"
  if ((round == 1 || round % 50 == 0)); then
    last=$(rss)
    ((round == 50)) && settled=$last
    printf '%-8d %10d %10d\n' "$round" "$last" "$(anonymous)"
  fi
done
xdotool mousemove --window "$window" 190 468 click 1  # "Cancel and exit"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on \"Cancel and exit\""
pid=
if ((settled > 0 && last - settled > slack)); then
  echo "RSS grew $((last - settled)) KiB after round 50 (allowed: $slack KiB): MISSED"
  exit 1
fi
if ((settled > 0)); then
  echo "RSS after round 50: $((last - settled)) KiB (allowed: $slack KiB): met"
fi
