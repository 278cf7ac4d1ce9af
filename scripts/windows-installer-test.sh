#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, in a fresh prefix: a silent install (/S) for the user,
# without administrator rights; the Start-menu shortcuts and the entry in "Apps and features";
# the installed velmora.exe starts (with nothing but its own folder to find DLLs in) and maps
# its 386 x 502 window; a silent uninstall leaves no file of it behind.
# Needs scripts/windows-build.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
out=$PWD/build-windows
need_file "$out/CMakeCache.txt" "run scripts/windows-build.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
[[ -n $version ]] || fail "$out/CMakeCache.txt names no project version: run scripts/windows-build.sh"
installer=$out/Velmora-$version-setup.exe
need_file "$installer" "run scripts/windows-build.sh"
places=$out/bin/control_places.exe  # where the controls are, from the layout table
need_file "$places" "run scripts/windows-build.sh"

scripts/deps.sh wine64 xvfb xdotool x11-utils fonts-wine procps >/dev/null

check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# shellcheck source=scripts/windows-wine.sh
source scripts/windows-wine.sh
prefix=$out/wineprefix-installer
rm -rf "$prefix"
wine_session "$prefix" --no-qt
unset WINEPATH
export WINEQT_QPA_PLATFORM=windows

files() { (cd "$prefix/drive_c" && find . -path './windows' -prune -o -type f -print | sort); }
files >"$out/installer-files-before.txt"

user=$(wine_drop_root "$wine" cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
home=$prefix/drive_c/users/$user
dir=$home/AppData/Local/Programs/Velmora
menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Velmora
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'

wine_drop_root timeout 300 "$wine" "$installer" /S
check "installed into %LOCALAPPDATA%\\Programs\\Velmora" \
  test -f "$dir/velmora.exe" -a -f "$dir/velmora-0.5.exe" -a -f "$dir/Uninstall.exe"
check "the DLLs and plugins beside the programs" \
  test -f "$dir/Qt6Widgets.dll" -a -f "$dir/platforms/qwindows.dll" -a -f "$dir/LICENSE.txt"
check "Start-menu shortcuts Velmora and Velmora 0.5" \
  test -f "$menu/Velmora.lnk" -a -f "$menu/Velmora 0.5.lnk"
entry=$(wine_drop_root "$wine" reg query "$key" 2>/dev/null | tr -d '\r')
echo "$entry" | sed -n 's/^ *\(DisplayName\|DisplayVersion\|Publisher\|UninstallString\) /  \1 /p'
check "an entry in Apps and features with name, version and publisher" \
  grep -q -E "DisplayVersion +REG_SZ +$version\$" <<<"$entry"
grep -q -E 'Publisher +REG_SZ +Velmora$' <<<"$entry" || fail "no publisher in $key"
grep -q -E 'DisplayName +REG_SZ +Velmora' <<<"$entry" || fail "no display name in $key"
wine_drop_root "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora' \
  >/dev/null 2>&1 && fail "the installer wrote to HKEY_LOCAL_MACHINE"

# The installed program, as the Start menu starts it.
(cd "$dir" && exec "$wine" velmora.exe) >"$out/installed-velmora.log" 2>&1 &
program=$!
window=$(wine_wait_window '^Velmora$' 120) ||
  { cat "$out/installed-velmora.log" >&2; fail "velmora.exe mapped no window"; }
size=$(xwininfo -id "$window" | sed -n 's/^ *Width: \(.*\)/\1/p; s/^ *Height: \(.*\)/\1/p' |
  paste -sd x)
check "velmora.exe maps its 386 x 502 window (got $size)" test "$size" = 386x502
# "Cancel and exit", where the layout table puts it.
cancel=$(WINEPATH=$(wine_path "$dir") wine_drop_root "$wine" "$places" | tr -d '\r' |
  awk '$1 == "velmora" && $2 == "Button7" { print $3, $4 }')
[[ -n $cancel ]] || fail "control_places names no Button7 of velmora"
read -r x y <<<"$cancel"
xdotool mousemove --window "$window" "$x" "$y" click 1
for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program" 2>/dev/null; then
  kill "$program"
  fail "velmora.exe did not end on Cancel and exit"
fi
wait "$program" || fail "velmora.exe ended with status $?"
echo "ok: Cancel and exit ends it"

# The uninstaller copies itself to the temporary folder and runs from there; wait for it.
wine_drop_root "$wine" "$dir/Uninstall.exe" /S
for _ in $(seq 300); do
  [[ -e $dir ]] || pgrep -f 'nsu[^ ]*\.tmp' >/dev/null || break
  sleep 0.2
done
check "the uninstall removes the install folder" test ! -e "$dir"
check "and the Start-menu folder" test ! -e "$menu"
wine_drop_root "$wine" reg query "$key" >/dev/null 2>&1 && fail "$key is still there"
echo "ok: and the entry in Apps and features"
# What is left is the uninstaller's copy of itself in the temporary folder, which it leaves to
# Windows to delete at the next start (PendingFileRenameOperations); wineboot --restart does
# what a restart does.
wine_drop_root "$wine" wineboot --restart >/dev/null 2>&1
files >"$out/installer-files-after.txt"
if ! diff "$out/installer-files-before.txt" "$out/installer-files-after.txt"; then
  fail "files left behind (above)"
fi
echo "ok: no file left behind"
