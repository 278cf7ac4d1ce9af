#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, in a fresh prefix, as a user or a script runs it:
#   1. a silent install (/S) for the user, without administrator rights: the files are dist/'s,
#      byte for byte, with Uninstall.exe; the Start-menu shortcuts; the entry in "Apps and
#      features" with its EstimatedSize;
#   2. the installed velmora.exe starts (with nothing but its own folder to find DLLs in) and
#      maps its 386 x 502 window; while it runs, a silent upgrade to a newer build ends with a
#      code other than 0 and changes nothing (no file, shortcut or registry value), and the
#      running program goes on;
#   3. while velmora-0.5.exe runs, a silent uninstall likewise; the uninstall as a person runs
#      it asks to close the program: Cancel leaves everything as it was, Retry after closing
#      it goes on;
#   4. with both closed, the upgrade replaces every file, and the same installer again
#      installs over its own install;
#   5. the silent uninstall leaves no file behind and the registry of the user (reg export of
#      HKEY_CURRENT_USER) as it was before the install.
# The places clicked are those of the layout table, as build-windows/bin/control_places.exe
# prints them. Needs scripts/windows-build.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD
out=$root/build-windows
need_file "$out/CMakeCache.txt" "run scripts/windows-build.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
[[ -n $version ]] || fail "$out/CMakeCache.txt names no project version: run scripts/windows-build.sh"
installer=$out/Velmora-$version-setup.exe
need_file "$installer" "run scripts/windows-build.sh"
need_dir "$out/dist" "run scripts/windows-build.sh"
places=$out/bin/control_places.exe  # where the controls are, from the layout table
need_file "$places" "run scripts/windows-build.sh"

scripts/deps.sh wine64 xvfb xdotool x11-utils fonts-wine procps nsis >/dev/null

check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# The newer build to upgrade to: dist/ with a line appended to every file (PE files keep
# working with data after their end), packed by the same recipe as a version 0.0.1 higher.
work=$out/installer-test
rm -rf "$work"
mkdir -p "$work"
next_version=${version%.*}.$((${version##*.} + 1))
cp -a "$out/dist" "$work/dist-next"
find "$work/dist-next" -type f -exec sh -c 'echo "Velmora $1" >>"$2"' sh "$next_version" {} \;
cmake -DVELMORA_DIST="$work/dist-next" -DVELMORA_OUTPUT="$work/next/Velmora-$next_version-setup.exe" \
  -DVELMORA_VERSION="$next_version" -DVELMORA_MAKENSIS="$(command -v makensis)" \
  -DVELMORA_SOURCE_DIR="$root" -P cmake/VelmoraWindowsInstaller.cmake >"$work/next.log" 2>&1 ||
  { cat "$work/next.log" >&2; fail "could not make the installer of $next_version"; }
next=$work/next/Velmora-$next_version-setup.exe

# shellcheck source=scripts/windows-wine.sh
source scripts/windows-wine.sh
prefix=$out/wineprefix-installer
rm -rf "$prefix"
wine_session "$prefix" --no-qt
unset WINEPATH
export WINEQT_QPA_PLATFORM=windows
# "Cancel and exit" of velmora.exe and velmora-0.5.exe, as "x y".
cancel_at=()
for program in velmora velmora-0.5; do
  place=$(WINEPATH=$(wine_path "$out/dist") wine_drop_root "$wine" "$places" | tr -d '\r' |
    awk -v p="$program" '$1 == p && $2 == "Button7" { print $3, $4 }')
  [[ -n $place ]] || fail "control_places names no Button7 of $program"
  cancel_at+=("$program $place")
done

# Every file and folder of the prefix's drive C: but Windows' own.
files() { (cd "$prefix/drive_c" && find . -path './windows' -prune -o -print | sort); }
# HKEY_CURRENT_USER as text. Wine keeps session state of its own under "Temporary System
# Parameters" (volatile keys, gone when the Wine server ends), which is not the installer's.
registry() {
  wine_drop_root "$wine" reg export HKCU "$(wine_path "$work")\\hkcu.reg" /y >/dev/null 2>&1 ||
    fail "reg export HKCU failed"
  iconv -f UTF-16 -t UTF-8 "$work/hkcu.reg" | tr -d '\r' |
    awk '/^\[/ { skip = index($0, "\\Software\\Wine\\Temporary System Parameters") > 0 } !skip'
}
files >"$work/files-before.txt"
registry >"$work/registry-before.txt"

user=$(wine_drop_root "$wine" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home=$prefix/drive_c/users/$user
dir=$home/AppData/Local/Programs/Velmora
menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Velmora
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'

# The install folder is exactly <dist> and Uninstall.exe: the same files and folders, each
# file with the same bytes.
same_as() {
  local dist=$1
  diff <(cd "$dist" && find . -mindepth 1 -printf '%y %P\n' | sort) \
    <(cd "$dir" && find . -mindepth 1 ! -path ./Uninstall.exe -printf '%y %P\n' | sort) &&
    [[ -f $dir/Uninstall.exe ]] && diff -r -q "$dist" "$dir" -x Uninstall.exe
}
# Everything of the install as it stands: each file's inode, size, time and content, the
# shortcuts and the user's registry. A file replaced by another with the same bytes still
# shows as changed (a new inode).
state() {
  (cd "$dir" && find . -type d | sort && find . -type f -printf '%i %s %T@ %p\n' | sort -k4 &&
    find . -type f -exec md5sum {} + | sort -k2)
  (cd "$menu" && find . -type f -printf '%i %s %T@ %p\n' | sort -k4)
  registry
}
# The uninstall entry's values; nothing when there is no entry (reg prints its error on stdout).
entry() {
  local text
  text=$(wine_drop_root "$wine" reg query "$key" 2>/dev/null) || return 0
  tr -d '\r' <<<"$text"
}
# Runs an installer or the uninstaller and waits for it; its exit code on stdout.
run() { local status=0; wine_drop_root timeout 300 "$wine" "$@" >/dev/null 2>&1 || status=$?; echo "$status"; }

# ---- 1. The silent install ----
status=$(run "$installer" /S)
check "the silent install ends with 0 (got $status)" test "$status" = 0
check "installed into %LOCALAPPDATA%\\Programs\\Velmora: exactly dist/'s files, byte for byte, and Uninstall.exe" \
  same_as "$out/dist"
check "Start-menu shortcuts Velmora and Velmora 0.5" \
  test -f "$menu/Velmora.lnk" -a -f "$menu/Velmora 0.5.lnk"
entry | sed -n 's/^ *\(DisplayName\|DisplayVersion\|Publisher\|UninstallString\|EstimatedSize\) /  \1 /p'
check "an entry in Apps and features with name, version and publisher" \
  grep -q -E "DisplayVersion +REG_SZ +$version\$" <<<"$(entry)"
grep -q -E 'Publisher +REG_SZ +Velmora$' <<<"$(entry)" || fail "no publisher in $key"
grep -q -E 'DisplayName +REG_SZ +Velmora$' <<<"$(entry)" || fail "no display name in $key"
# EstimatedSize: the installed files in KiB, each rounded up.
kib=$(find "$dir" -type f -printf '%s\n' | awk '{ s += int(($1 + 1023) / 1024) } END { print s }')
size=$(sed -E -n 's/^ *EstimatedSize +REG_DWORD +//p' <<<"$(entry)")
check "EstimatedSize is the installed size, $kib KiB (got $size)" test "$((size))" = "$kib"
wine_drop_root "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora' \
  >/dev/null 2>&1 && fail "the installer wrote to HKEY_LOCAL_MACHINE"

# ---- 2. The installed program; an upgrade while it runs ----
# Starts a program of the install as the Start menu does; its Wine process in $program, its
# window in $window.
start() {
  local exe=$1 title=$2
  (cd "$dir" && exec "$wine" "$exe") >"$work/$exe.log" 2>&1 &
  program=$!
  window=$(wine_wait_window "^$title\$" 120) ||
    { cat "$work/$exe.log" >&2; fail "$exe mapped no window"; }
}
# "Cancel and exit", where the layout table puts it.
cancel_and_exit() {
  local exe=$1 entry name x y
  for entry in "${cancel_at[@]}"; do
    read -r name x y <<<"$entry"
    [[ $name == "${exe%.exe}" ]] && break
  done
  [[ $name == "${exe%.exe}" ]] || fail "no place of Cancel and exit for $exe"
  # Above the uninstaller's windows, which may cover it.
  xdotool windowraise "$window"
  sleep 0.5
  xdotool mousemove --window "$window" "$x" "$y" click 1
  for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$program" 2>/dev/null; then
    kill "$program"
    fail "$exe did not end on Cancel and exit"
  fi
  wait "$program" || fail "$exe ended with status $?"
  echo "ok: Cancel and exit ends $exe"
}
# While a program runs: the job ends with a code other than 0, nothing of the install changed,
# and the program still runs.
refused() {
  local what=$1 status
  shift
  state >"$work/state-before.txt"
  status=$(run "$@")
  state >"$work/state-after.txt"
  check "$what ends with a code other than 0 (got $status)" test "$status" != 0
  check "and changes nothing" diff "$work/state-before.txt" "$work/state-after.txt"
  check "and the program runs on" kill -0 "$program"
}


start velmora.exe Velmora
size=$(xwininfo -id "$window" | sed -n 's/^ *Width: \(.*\)/\1/p; s/^ *Height: \(.*\)/\1/p' |
  paste -sd x)
check "velmora.exe maps its 386 x 502 window (got $size)" test "$size" = 386x502
refused "while velmora.exe runs, the silent upgrade to $next_version" "$next" /S
check "the install is still dist/'s" same_as "$out/dist"
cancel_and_exit velmora.exe

# ---- 3. An uninstall while the 0.5 build runs ----
start velmora-0.5.exe 'Velmora 0.5'
refused "while velmora-0.5.exe runs, the silent uninstall" "$dir/Uninstall.exe" /S

# ---- 3b. The uninstall as a person runs it: it asks to close Velmora (Retry or Cancel) ----
windows_now() { { xdotool search --onlyvisible --name '' 2>/dev/null || true; } | sort; }
# The first visible window named `name` that is not among `before`, waiting up to a minute.
new_window() {
  local before=$1 name=$2 id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "$name" 2>/dev/null); do
      grep -qx "$id" <<<"$before" || { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# Starts Uninstall.exe as "Apps and features" does, and presses Enter on its first page
# ("Uninstall"): while a program runs, it asks; the question's window in $question.
ask_to_close() {
  local title="Velmora $version Uninstall" before
  before=$(windows_now)
  rm -f "$work/uninstall.status"
  (run "$dir/Uninstall.exe" >"$work/uninstall.status") &
  uninstaller=$!
  page=$(new_window "$before" "^$title\$") || fail "Uninstall.exe showed no window"
  sleep 1
  before=$(windows_now)
  xdotool key Return
  question=$(new_window "$before" "^$title\$") ||
    fail "while velmora-0.5.exe runs, Uninstall.exe does not ask to close it"
  sleep 0.5
}
# Clicks into a window of the uninstaller (where it holds no control) and presses `key`.
press_in() { xdotool mousemove --window "$1" 5 5 click 1; sleep 0.5; xdotool key "$2"; }
# Waits until the window has gone, and then as long again as Wine may wait for a window
# manager to confirm that (Xvfb has none), during which the program takes no input.
gone() {
  for _ in $(seq 100); do xwininfo -id "$1" >/dev/null 2>&1 || break; sleep 0.2; done
  sleep 2.5
}
# Waits for the uninstaller; its exit code in $status.
ended() {
  wait "$uninstaller" || true
  status=$(cat "$work/uninstall.status")
}

state >"$work/state-before.txt"
ask_to_close
echo "ok: while velmora-0.5.exe runs, Uninstall.exe asks to close it"
press_in "$question" Escape  # Cancel
gone "$question"
press_in "$page" Return      # the last page: Cancel ends the uninstaller
ended
state >"$work/state-after.txt"
check "Cancel ends it with a code other than 0 (got $status)" test "$status" != 0
check "and it changed nothing" diff "$work/state-before.txt" "$work/state-after.txt"

ask_to_close
cancel_and_exit velmora-0.5.exe
press_in "$question" Return  # Retry
gone "$question"
for _ in $(seq 150); do [[ -e $dir/velmora.exe ]] || break; sleep 0.2; done
press_in "$page" Return      # the last page: Close
ended
check "with velmora-0.5.exe closed, Retry goes on and the uninstall ends with 0 (got $status)" \
  test "$status" = 0
for _ in $(seq 150); do [[ -e $dir ]] || break; sleep 0.2; done
check "and removes the install folder" test ! -e "$dir"
status=$(run "$installer" /S)
check "installed again, silently (got $status)" test "$status" = 0

# ---- 4. The upgrade, and an install over the same version ----
# Another program reads velmora.exe and lets no one move it. The upgrade can open it for
# writing, so it starts; it fails to move velmora.exe aside after it has replaced the files
# before it, and puts those back.
holder=$out/bin/hold_for_reading.exe
mkfifo "$work/holder.in"
wine_drop_root "$wine" "$holder" "$(wine_path "$dir")\\velmora.exe" <"$work/holder.in" \
  >"$work/holder.out" 2>&1 &
program=$!
exec 7>"$work/holder.in"
for _ in $(seq 100); do grep -q held "$work/holder.out" 2>/dev/null && break; sleep 0.2; done
grep -q held "$work/holder.out" || { cat "$work/holder.out" >&2; fail "hold_for_reading did not start"; }
refused "while another program keeps velmora.exe from being moved, the silent upgrade" "$next" /S
check "the install is still dist/'s" same_as "$out/dist"
exec 7>&-  # its input ends, and with it the program
wait "$program" || fail "hold_for_reading ended with status $?"
status=$(run "$next" /S)
check "with Velmora closed, the upgrade to $next_version ends with 0 (got $status)" test "$status" = 0
check "and every file is the new one" same_as "$work/dist-next"
grep -q -E "DisplayVersion +REG_SZ +$next_version\$" <<<"$(entry)" || fail "the entry is not $next_version's"
status=$(run "$next" /S)
check "the same installer again, over its own install, ends with 0 (got $status)" test "$status" = 0
check "and the files are its own" same_as "$work/dist-next"
start velmora.exe Velmora
echo "ok: the upgraded velmora.exe starts"
cancel_and_exit velmora.exe

# ---- 5. The uninstall ----
status=$(run "$dir/Uninstall.exe" /S)
check "the silent uninstall ends with 0 (got $status)" test "$status" = 0
# A copy of the uninstaller in the temporary folder deletes Uninstall.exe and the folder once
# the uninstaller has ended.
for _ in $(seq 150); do [[ -e $dir ]] || break; sleep 0.2; done
check "the uninstall removes the install folder" test ! -e "$dir"
check "and the Start-menu folder" test ! -e "$menu"
[[ -z $(entry) ]] || fail "$key is still there"
echo "ok: and the entry in Apps and features"
registry >"$work/registry-after.txt"
check "the registry of the user is as before the install" \
  diff "$work/registry-before.txt" "$work/registry-after.txt"
# What is left is the copy in the temporary folder, which Windows deletes at the next start
# (PendingFileRenameOperations); wineboot --restart does what a restart does.
wine_drop_root "$wine" wineboot --restart >/dev/null 2>&1
files >"$work/files-after.txt"
check "no file or folder left behind" diff "$work/files-before.txt" "$work/files-after.txt"
