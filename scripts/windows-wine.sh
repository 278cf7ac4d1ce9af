# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The Wine environment of the shared script library (scripts/lib.sh, which it sources), for
# the scripts that run the Windows build under Wine: one Wine prefix and server and one Xvfb
# display for the whole run, torn down when the script ends.
#   wine_session <prefix> [--no-qt]  prepares them; without --no-qt, WINEPATH finds the Qt
#                                    DLLs of the build cache and the compiler's runtime DLLs
#   wine_drop_root <command...>      runs a command; as root, without the capabilities that
#                                    let root write into read-only files, so that Wine's
#                                    read-only attribute (which it keeps as file modes) holds
# shellcheck source=scripts/lib.sh
declare -F at_exit >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

wine_drop_root() {
  if [[ $(id -u) -eq 0 ]]; then
    setpriv --inh-caps=-dac_override,-dac_read_search \
      --bounding-set=-dac_override,-dac_read_search -- "$@"
  else
    "$@"
  fi
}

# The first visible X window whose name matches the regular expression, waiting up to
# `seconds` (default 60) for one. Asked again and again rather than with xdotool's --sync,
# which gives up on the X error of a window that goes away while it looks at it.
wine_wait_window() {
  local name=$1 seconds=${2:-60} id
  for _ in $(seq $((seconds * 5))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Windows paths for Wine: Z: is the root of the Linux file system.
wine_path() { local p; p=$(realpath "$1"); printf 'Z:%s' "${p//\//\\}"; }

wine_session() {
  local prefix=$1 with_qt=1
  [[ ${2:-} == --no-qt ]] && with_qt=0
  mkdir -p "$prefix"
  export WINEPREFIX=$(realpath "$prefix")
  export WINEDEBUG=-all
  # No Mono or Gecko prompts, and no menu entries or file associations on the Linux desktop.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine takes the Windows locale and the character set of Linux file names from the locale:
  # C.UTF-8, which every Debian machine has, gives English (United States), ANSI code page
  # 1252, and file names in UTF-8.
  export LANG=C.UTF-8 LC_ALL=
  if ((with_qt)); then
    local cache dirs=() dll
    cache=$(scripts/windows-qt.sh 2>/dev/null | tail -n 1)
    dirs+=("$(wine_path "$cache/qt/bin")")
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
      dirs+=("$(wine_path "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")")
    done
    WINEPATH=$(IFS=';'; echo "${dirs[*]}")
    export WINEPATH
  fi
  # The tests' default; a test that needs the windows platform sets it itself.
  export WINEQT_QPA_PLATFORM=offscreen

  # An X display of its own.
  xvfb_start 1280x1024x24

  # One Wine server for the whole run instead of one per program.
  mkdir -p "$WINEPREFIX"
  wine_drop_root "$wineserver" -k 2>/dev/null || true
  wine_drop_root "$wineserver" -p 120
  at_exit 'wine_drop_root "$wineserver" -k 2>/dev/null'
  wine_drop_root "$wine" wineboot --init >/dev/null 2>&1
  # The TrueType face Windows puts behind "MS Sans Serif" is "Microsoft Sans Serif"; Wine has
  # none, and its own MS Sans Serif is bitmaps only, which Qt does not use. Wine's Tahoma
  # (Debian's fonts-wine), in the prefix's Fonts folder, stands in for it as a font
  # replacement.
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  wine_drop_root "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v 'Microsoft Sans Serif' /d Tahoma /f >/dev/null 2>&1
}
