#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each program on a real X server (an Xvfb of its own, no window manager), used with the mouse
# and the keyboard as a person uses it, through xdotool:
# - files dragged in from a drag source as a file manager is one (tests/roads/drag_source.cpp:
#   a real XDND drag of text/uri-list) in a steady motion along paths that enter the window
#   outside the boxes (the margin, the result list, the buttons) and end on the empty part of
#   a box, where the file is taken, or on the list, where the drop is refused, as is a drag of
#   two files onto a box;
# - "Add and save" clicked with the mouse and pressed from the keyboard (Tab to it, then Space
#   or Enter), each followed by Enter, keypad Enter and Space, which must leave the window open
#   and do nothing: no window comes up and the dictionary file does not change;
# - "Cancel and exit", after which the program ends with status 0.
# The dictionary file's bytes tell what the window did with the files dropped on it.
# Installs what it needs; leaves nothing running.
# Usage: tests/roads/run.sh [BUILD_DIR]   (default build-test; velmora, velmora-0.5 and
#        drag_source built)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
velmora_script roads

build=${1:-build-test}
bin=$PWD/$build/bin
for program in velmora velmora-0.5 drag_source; do
  [[ -x $bin/$program ]] || fail "$bin/$program is not built (cmake --build $build --target $program)"
done
scripts/deps.sh xvfb xdotool x11-utils >/dev/null

work=$(mktemp -d /tmp/velmora-roads.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
at_exit cleanup

# What the programs printed, shown when the road fails.
on_fail() {
  local log
  for log in "$work"/*.log; do
    [[ -s $log ]] && sed "s|^|  $(basename "$log" .log): |" "$log" >&2
  done
}
ok() { echo "ok: $*"; }

# An X server of our own, stopped before the cleanup above waits for the programs.
xvfb_start 1280x1024x24
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
# The sanitized build on X: the X keyboard library hands strndup a buffer without a final
# zero, which strict string checks take for an overflow, and the leaks of the X libraries are
# theirs, not the program's.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0

# The window's origin on the screen, set by `road`.
wx=0
wy=0

# Moves the pointer in a steady line from where it is to x, y on the screen, a few pixels at
# a time, as a hand does.
glide() {
  local x=$1 y=$2 X Y steps i dx dy
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  dx=$((x - X))
  dy=$((y - Y))
  steps=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 6 + 1))
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((X + dx * i / steps)) $((Y + dy * i / steps))
    sleep 0.01
  done
}

# Keeps the pointer where it is but for a pixel, as a resting hand does, until the drag source
# has the answer `want` ("copy" or "ignore") for the place under it, for up to 10 seconds. The
# source asks the window about a place only while the pointer moves, one place at a time, so
# the answer for the last place may need a move more to come.
settle() {
  local want=$1 X Y i last
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  for ((i = 0; i < 100; i++)); do
    last=$(sed -n 's/^over: //p' "$work/drag.log" | tail -n 1)
    [[ ${last:-ignore} == "$want" ]] && ((i >= 3)) && return 0
    xdotool mousemove $((X + i % 2)) "$Y"
    sleep 0.1
  done
}

# drag <want> <path> <file>...: presses the mouse on a new drag source left of the window,
# which drags the files, glides through the points of `path` ("x,y x,y ...", in the window's
# coordinates), waits there for the answer `want` and releases the mouse. Prints what the
# window did with the drop: "copy" when it took the file, "ignore" when it refused it.
drag() {
  local want=$1 path=$2 source point answer
  shift 2
  "$bin/drag_source" 40 300 "$@" >"$work/drag.log" 2>&1 &
  source=$!
  pids+=("$source")
  timeout 30 xdotool search --sync --onlyvisible --name '^drag source$' >/dev/null ||
    fail "the drag source shows no window"
  sleep 0.3
  xdotool mousemove 100 360
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  # Up to the window at the height of the first point, then along the path.
  point=${path%% *}
  glide $((wx - 30)) $((wy + ${point#*,}))
  for point in $path; do glide $((wx + ${point%,*})) $((wy + ${point#*,})); done
  settle "$want"
  xdotool mouseup 1
  for _ in $(seq 100); do kill -0 "$source" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$source" 2>/dev/null && fail "the drag did not end"
  wait "$source" || fail "the drag source ended with status $?"
  answer=$(sed -n 's/^dropped: //p' "$work/drag.log")
  echo "${answer:-none}"
}

# The program's visible windows: its main window, and any box or prompt it shows.
windows_of() { { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; } | sort; }

# keys_do_nothing <pid> <main> <dictionary> <what>: presses Enter, keypad Enter and Space, each
# twice, with the pointer on an empty place of the window; the window must stay open alone
# and the dictionary file unchanged.
keys_do_nothing() {
  local pid=$1 main=$2 dictionary=$3 what=$4 before key windows
  before=$(cat "$dictionary")
  xdotool mousemove $((wx + 200)) $((wy + 432))
  for key in Return KP_Enter space; do
    xdotool key "$key"
    sleep 0.3
    xdotool key "$key"
    sleep 0.7
    kill -0 "$pid" 2>/dev/null || fail "$what, then $key: the program ended"
    xwininfo -id "$main" | grep -q 'IsViewable' || fail "$what, then $key: the window closed"
    windows=$(windows_of "$pid")
    [[ $windows == "$main" ]] ||
      fail "$what, then $key: other windows came up: $(for w in $windows; do
        xdotool getwindowname "$w"; done | tr '\n' '|')"
    [[ $(cat "$dictionary") == "$before" ]] ||
      fail "$what, then $key: the dictionary changed to '$(cat "$dictionary")'"
  done
  ok "$what, then Enter, keypad Enter, Space: the window stays open, nothing happens"
}

expect_dictionary() {
  local dictionary=$1 expected=$2 what=$3
  for _ in $(seq 30); do [[ $(cat "$dictionary") == "$expected" ]] && break; sleep 0.1; done
  [[ $(cat "$dictionary") == "$expected" ]] ||
    fail "$what: the dictionary holds '$(cat "$dictionary")', not '$expected'"
}

# The places, in the window's coordinates, the same in both builds: the empty part of each
# box right of its view button, the margin right of the boxes and left of everything, the
# result list, "Invert", the three buttons at the bottom, the first entry of the list.
box1=345,80
box2=345,175
from_the_list="4,300 100,300 300,300 378,300 378,175 $box2"
from_the_buttons="4,468 64,468 192,468 320,468 381,468 381,80 $box1"
onto_the_list="4,300 100,300 300,300 378,300 378,175 $box2 300,300 100,300"

# road <program> <title>
road() {
  local program=$1 title=$2 folder pid main geometry answer
  folder=$work/$program
  mkdir -p "$folder"
  local dictionary="$folder/known words.txt"
  printf 'known words' >"$dictionary"
  printf 'alpha known beta' >"$folder/first text.txt"
  printf 'gamma words delta' >"$folder/second text.txt"
  printf 'epsilon known' >"$folder/third text.txt"

  "$bin/$program" >"$work/$program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  main=$(timeout 60 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" | head -n 1) ||
    fail "$program shows no window"
  sleep 1
  geometry=$(xdotool getwindowgeometry --shell "$main")
  wx=$(sed -n 's/^X=//p' <<<"$geometry")
  wy=$(sed -n 's/^Y=//p' <<<"$geometry")

  answer=$(drag ignore "$onto_the_list" "$folder/first text.txt")
  [[ $answer == ignore ]] || fail "$program: a drop on the result list was answered '$answer'"
  ok "$program: a file dragged over a box and dropped on the list is refused"
  answer=$(drag ignore "$from_the_list" "$folder/first text.txt" "$folder/second text.txt")
  [[ $answer == ignore ]] || fail "$program: two files dropped on a box were answered '$answer'"
  ok "$program: two files dragged onto a box are refused"

  answer=$(drag copy "$from_the_list" "$folder/first text.txt")
  [[ $answer == copy ]] ||
    fail "$program: a file dragged in over the list onto the compare box was answered '$answer'"
  answer=$(drag copy "$from_the_buttons" "$dictionary")
  [[ $answer == copy ]] ||
    fail "$program: a file dragged in over the buttons onto the dictionary box was answered '$answer'"
  ok "$program: files dragged in over the list and over the buttons are taken on the boxes"

  xdotool mousemove $((wx + 64)) $((wy + 468)) click 1  # Add and save
  expect_dictionary "$dictionary" 'known words alpha beta' "$program: the two dropped files compared"
  ok "$program: the dropped files compared, \"Add and save\" clicked: 'known words alpha beta'"
  keys_do_nothing "$pid" "$main" "$dictionary" "$program: \"Add and save\" clicked"

  # "Add and save" from the keyboard: the first entry clicked, Tab to "Add and save" (four
  # places on from the list in both builds), then Space, and the next time Enter.
  local round=0 press text expected='known words alpha beta'
  for press in space Return; do
    round=$((round + 1))
    if ((round == 1)); then text="second text.txt" expected+=' gamma delta'; else
      text="third text.txt" expected+=' epsilon'; fi
    answer=$(drag copy "$from_the_list" "$folder/$text")
    [[ $answer == copy ]] || fail "$program: $text dragged onto the compare box was answered '$answer'"
    xdotool mousemove $((wx + 60)) $((wy + 216)) click 1
    sleep 0.3
    xdotool key Tab Tab Tab Tab
    sleep 0.3
    xdotool key "$press"
    expect_dictionary "$dictionary" "$expected" "$program: \"Add and save\" pressed with $press"
    keys_do_nothing "$pid" "$main" "$dictionary" "$program: \"Add and save\" pressed with $press"
  done

  xdotool mousemove $((wx + 192)) $((wy + 468)) click 1  # Cancel and exit
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$program did not end on \"Cancel and exit\""
  wait "$pid" || fail "$program ended with status $?"
  ok "$program: \"Cancel and exit\" ends it"
}

road velmora Velmora
road velmora-0.5 'Velmora 0.5'
