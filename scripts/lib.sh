# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The helpers every script shares; sourced, never run. The Wine environment of the Windows
# scripts builds on it (scripts/windows-wine.sh).
#   velmora_script NAME       the name the messages below start with (default: the script's)
#   step TEXT...              "[NAME hh:mm:ss +Ns] TEXT": what the script does now
#   fail TEXT...              "NAME: TEXT" on standard error, and the script ends (status 1);
#                             a script that defines on_fail has it run first (to show logs)
#   need_file PATH WHAT       fails in one line unless PATH is a file; WHAT says what makes it
#   need_dir PATH WHAT        the same for a folder
#   need_command NAME WHAT    the same for a command on PATH
#   need_root WHY             fails in one line unless run as root
#   velmora_jobs              the parallel jobs for builds and tests: JOBS, else all cores
#   at_exit COMMAND           runs COMMAND when the script ends, the last one given first
#   xvfb_start [SCREEN [ARG...]]  an X server of its own (Xvfb, SCREEN default 1280x1024x24,
#                             more Xvfb arguments after it) on a display number it picks itself
#                             (-displayfd); exports DISPLAY and XVFB_PID, and stops the server
#                             when the script ends
# Sourcing it sets the script's EXIT trap: scripts add to it with at_exit instead of trap.

_velmora_name=$(basename "$0" .sh)
_velmora_start=$SECONDS
_velmora_exit=()

velmora_script() { _velmora_name=$1; }

step() { printf '[%s %(%T)T +%ds] %s\n' "$_velmora_name" -1 $((SECONDS - _velmora_start)) "$*"; }

fail() {
  if declare -F on_fail >/dev/null; then on_fail || true; fi
  printf '%s: %s\n' "$_velmora_name" "$*" >&2
  exit 1
}

need_file() { [[ -f $1 ]] || fail "no $1: ${2:-it is needed}"; }
need_dir() { [[ -d $1 ]] || fail "no folder $1: ${2:-it is needed}"; }
need_command() { command -v "$1" >/dev/null 2>&1 || fail "no command $1: ${2:-it is needed}"; }
need_root() { [[ $(id -u) -eq 0 ]] || fail "run as root (${1:-it changes the machine})"; }

velmora_jobs() {
  local jobs=${JOBS:-$(nproc)}
  [[ $jobs =~ ^[1-9][0-9]*$ ]] || fail "JOBS must be a positive number, not '$jobs'"
  echo "$jobs"
}

at_exit() { _velmora_exit+=("$1"); }

_velmora_on_exit() {
  local _velmora_status=$? _velmora_i  # names no command run here uses
  for ((_velmora_i = ${#_velmora_exit[@]} - 1; _velmora_i >= 0; _velmora_i--)); do
    eval "${_velmora_exit[_velmora_i]}" || true
  done
  return $_velmora_status
}
trap _velmora_on_exit EXIT

xvfb_start() {
  local screen=${1:-1280x1024x24} number log
  shift || true
  number=$(mktemp)
  log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$number" >"$log" 2>&1 &
  XVFB_PID=$!
  at_exit "kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null; rm -f '$number' '$log'"
  # Xvfb writes the display's number once it takes connections.
  for _ in $(seq 200); do
    [[ -s $number ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  [[ -s $number ]] || { cat "$log" >&2; fail "Xvfb did not start"; }
  DISPLAY=:$(tr -d '\n' <"$number")
  export DISPLAY XVFB_PID
}
