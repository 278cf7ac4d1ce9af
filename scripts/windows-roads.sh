#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two roads on the real Windows window: velmora.exe and velmora-0.5.exe from
# build-windows/dist/ (nothing but their own folder to find DLLs in) on Qt's windows platform,
# under Wine on an Xvfb display, driven with xdotool as a person would: Wine's own file dialog
# with the names typed (a name that does not exist is accepted and gives "File not found." in
# the error box), a comparison, an entry selected (the clipboard) and unticked, the Delete key,
# "Add and save", the dictionary's bytes checked exactly, Enter, keypad Enter and Space after
# it (they must do nothing), the view button starting Wine's Notepad with the file, the next
# comparison with "Add and save" pressed from the keyboard and the same keys after it, and
# "Cancel and exit".
# The places clicked are those of the layout table, as build-windows/bin/control_places.exe
# prints them. Needs scripts/windows-build.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
out=$PWD/build-windows
dist=$out/dist
need_file "$dist/velmora.exe" "run scripts/windows-build.sh"
need_file "$dist/velmora-0.5.exe" "run scripts/windows-build.sh"
need_file "$out/bin/control_places.exe" "run scripts/windows-build.sh"
scripts/deps.sh wine64 xvfb xdotool x11-utils xclip fonts-wine procps >/dev/null

ok() { echo "ok: $*"; }

# shellcheck source=scripts/windows-wine.sh
source scripts/windows-wine.sh
wine_session "$out/wineprefix-roads" --no-qt
unset WINEPATH
export WINEQT_QPA_PLATFORM=windows
work=$out/roads
rm -rf "$work"
mkdir -p "$work"

# Where each control of each program lies: "program control x y" a line.
places=$work/places.txt
WINEPATH=$(wine_path "$dist") wine_drop_root "$wine" "$out/bin/control_places.exe" |
  tr -d '\r' >"$places"
# The centre of `control` in the window of `program`, as "x y".
at() {
  awk -v p="$1" -v c="$2" '$1 == p && $2 == c { print $3, $4; found = 1 } END { exit !found }' \
    "$places" || fail "control_places names no $2 of $1 ($places)"
}

# The visible windows now, to tell a window that comes up afterwards from those.
windows_now() { { xdotool search --onlyvisible --name '' 2>/dev/null || true; } | sort; }
# A window shown since `before` (a list from windows_now) at least `width` pixels wide, whose
# name matches `name`: a file dialog (wide, no name) or an error box (the program's title).
new_window() {
  local before=$1 width=$2 name=$3 id w
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --name "$name" 2>/dev/null); do
      grep -qx "$id" <<<"$before" && continue
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: //p')
      [[ -n $w && $w -ge $width ]] && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
gone() { for _ in $(seq 100); do xwininfo -id "$1" >/dev/null 2>&1 || return 0; sleep 0.2; done; return 1; }
# Clicks in window $1 at $2, "x y".
click() {
  local x y
  read -r x y <<<"$2"
  xdotool mousemove --window "$1" "$x" "$y" click 1
  sleep 0.5
}
clipboard() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }

# Clicks the "..." button at `place` ("x y") of `main`, types `name` into the file dialog and
# presses Enter.
choose() {
  local main=$1 place=$2 name=$3 dialog before
  before=$(windows_now)
  click "$main" "$place"
  dialog=$(new_window "$before" 400 '') || fail "no file dialog after clicking ... at $place"
  sleep 0.5
  # The name field holds the name chosen last, if any: the typed name replaces it.
  xdotool key End shift+Home
  xdotool type --delay 15 "$name"
  xdotool key Return
  gone "$dialog" || fail "the file dialog stayed open after $name"
  sleep 1
}

# keys_do_nothing <program> <pid> <main> <dictionary> <what>: presses Enter, keypad Enter and
# Space, each twice, with the pointer on an empty place of the window (no hint shows): the
# program goes on, its window stays open, no other window comes up, the dictionary file stays
# as it is.
keys_do_nothing() {
  local program=$1 pid=$2 main=$3 dictionary=$4 what=$5 before bytes key
  xdotool mousemove --window "$main" 200 432
  sleep 1
  before=$(windows_now)
  bytes=$(cat "$dictionary")
  for key in Return KP_Enter space; do
    xdotool key "$key"
    sleep 0.3
    xdotool key "$key"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$program: $what, then $key: the program ended"
    xwininfo -id "$main" 2>/dev/null | grep -q 'IsViewable' ||
      fail "$program: $what, then $key: the window closed"
    [[ $(windows_now) == "$before" ]] || fail "$program: $what, then $key: another window came up"
    [[ $(cat "$dictionary") == "$bytes" ]] ||
      fail "$program: $what, then $key: the dictionary changed to '$(cat "$dictionary")'"
  done
  ok "$program: $what, then Enter, keypad Enter, Space: the window stays open, nothing happens"
}

# road <program> <title> <dictionary bytes expected after the first "Add and save"> <... after
# the second>
road() {
  local program=$1 title=$2 expected=$3 expected2=$4 folder pid main box notepad
  folder=$work/${program%.exe}
  local choose1 choose2 first beta delta save view1 cancel
  choose1=$(at "${program%.exe}" Button1)
  choose2=$(at "${program%.exe}" Button2)
  first=$(at "${program%.exe}" CheckListBox1.0)
  beta=$(at "${program%.exe}" CheckListBox1.1)
  delta=$(at "${program%.exe}" CheckListBox1.3)
  save=$(at "${program%.exe}" Button6)
  view1=$(at "${program%.exe}" BitBtn1)
  cancel=$(at "${program%.exe}" Button7)
  mkdir -p "$folder"
  printf 'known words' >"$folder/known words.txt"
  printf 'alpha beta known gamma delta' >"$folder/new text.txt"
  local dictionary compare missing
  dictionary=$(wine_path "$folder/known words.txt")
  compare=$(wine_path "$folder/new text.txt")
  missing=$(wine_path "$folder")'\no such file.txt'

  # No settings of Qt's in the registry before, as on a machine without other Qt programs.
  "$wine" reg delete 'HKCU\Software\QtProject' /f >/dev/null 2>&1 || true
  (cd "$dist" && exec "$wine" "$program") >"$work/$program.log" 2>&1 &
  pid=$!
  main=$(wine_wait_window "^$title\$" 120) || fail "$program mapped no window"
  sleep 1

  local before
  before=$(windows_now)
  choose "$main" "$choose1" "$missing"
  box=$(new_window "$before" 50 "^$title\$") || fail "$program: no error box for a missing file"
  xdotool key ctrl+c
  sleep 0.5
  clipboard | grep -qx 'File not found\.' ||
    fail "$program: the error box says $(clipboard | tr '\n' ' ')"
  xdotool key Return
  gone "$box" || fail "$program: the error box stayed open"
  ok "$program: a missing name typed in Wine's file dialog gives \"File not found.\""

  choose "$main" "$choose1" "$dictionary"
  choose "$main" "$choose2" "$compare"
  click "$main" "$beta"  # selected, copied to the clipboard
  [[ $(clipboard) == beta ]] || fail "$program: selecting beta put '$(clipboard)' on the clipboard"
  xdotool key space     # unticked
  sleep 0.3
  click "$main" "$delta"
  [[ $(clipboard) == delta ]] || fail "$program: selecting delta put '$(clipboard)' on the clipboard"
  xdotool key Delete
  sleep 0.3
  click "$main" "$save"  # Add and save
  sleep 1
  printf '%s' "$expected" >"$folder/expected.txt"
  cmp -s "$folder/known words.txt" "$folder/expected.txt" ||
    fail "$program: the dictionary holds '$(cat "$folder/known words.txt")', not '$expected'"
  ok "$program: compared, unticked, Delete, Add and save: '$expected', byte for byte"
  keys_do_nothing "$program" "$pid" "$main" "$folder/known words.txt" '"Add and save" clicked'

  click "$main" "$view1"  # view the dictionary file
  notepad=$(wine_wait_window 'known words.*Notepad') ||
    fail "$program: no Notepad window with the dictionary file"
  local notepad_pid
  notepad_pid=$(pgrep -n -f 'notepad\.exe') || fail "$program: no notepad.exe process"
  ok "$program: the view button starts notepad.exe: '$(xdotool getwindowname "$notepad")'"
  kill "$notepad_pid"
  gone "$notepad" || fail "Notepad's window stayed"

  # The compare file once more, against the grown dictionary; then "Add and save" from the
  # keyboard: the first entry clicked, Tab to "Add and save" (four places on from the list in
  # both builds), Space.
  choose "$main" "$choose2" "$compare"
  click "$main" "$first"
  xdotool key Tab Tab Tab Tab
  sleep 0.3
  xdotool key space
  sleep 1
  printf '%s' "$expected2" >"$folder/expected.txt"
  cmp -s "$folder/known words.txt" "$folder/expected.txt" ||
    fail "$program: the dictionary holds '$(cat "$folder/known words.txt")', not '$expected2'"
  ok "$program: compared again, Add and save pressed with Space: '$expected2'"
  keys_do_nothing "$program" "$pid" "$main" "$folder/known words.txt" \
    '"Add and save" pressed with Space'

  click "$main" "$cancel"  # Cancel and exit
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$program did not end on Cancel and exit"; }
  wait "$pid" || fail "$program ended with status $?"
  ok "$program: Cancel and exit ends it"

  # The program stores nothing: the file dialog left no settings of Qt's in the registry.
  if "$wine" reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    "$wine" reg query 'HKCU\Software\QtProject' /s >&2 || true
    fail "$program left settings in the registry"
  fi
  ok "$program: nothing of it in the registry"
}

road velmora.exe Velmora 'known words alpha  gamma' 'known words alpha  gamma beta delta'
# The 0.5 build ignores the Delete key in the list.
road velmora-0.5.exe 'Velmora 0.5' 'known words alpha  gamma delta' \
  'known words alpha  gamma delta beta'
