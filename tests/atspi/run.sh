#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window of each build on a real AT-SPI bus, as a screen reader meets it: starts its own
# X server (Xvfb), a private session bus and the accessibility bus (at-spi-bus-launcher, which
# starts at-spi2-registryd), then runs tests/atspi/check.py against both builds, and then
# walks each program with Orca listening (tests/atspi/orca_road.py). Installs what it needs;
# leaves nothing running.
# Usage: tests/atspi/run.sh [BUILD_DIR]   (default build-test; atspi_window, velmora and
# velmora-0.5 must be built)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
velmora_script atspi

build=${1:-build-test}
program=$PWD/$build/bin/atspi_window
for built in "$program" "$PWD/$build/bin/velmora" "$PWD/$build/bin/velmora-0.5"; do
  [[ -x "$built" ]] || fail "$built is not built (cmake --build $build)"
done
# orca for the road with a screen reader; script (bsdutils) gives Orca's debug log a terminal.
scripts/deps.sh xvfb xdotool dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 \
  orca bsdutils

# A display of our own, stopped last.
xvfb_start 1024x768x24

work=$(mktemp -d /tmp/velmora-atspi.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  [[ -z ${launcher:-} ]] || wait "$launcher" 2>/dev/null || true
  rm -rf "$work"
}
at_exit cleanup

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY
# Whatever Orca and the services on the private bus keep goes here, not into the user's home.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_STATE_HOME=$work/state GSETTINGS_BACKEND=memory

# A private session bus, and the accessibility bus on it.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$work/bus-address" 4>"$work/bus-pid"
pids+=("$(cat "$work/bus-pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus-launcher.log" 2>&1 &
launcher=$!
pids+=("$launcher")
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done

# Qt talks to the accessibility bus only when told a screen reader runs, or always with this.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# The sanitized build on X: the X keyboard library hands strndup a buffer without a final
# zero, which strict string checks take for an overflow, and the leaks of the X and D-Bus
# libraries are theirs, not the program's.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0

for which in full 0.5; do
  /usr/bin/python3 tests/atspi/check.py "$program" "$which"
done

# Each program with Orca: the counts spoken after each file is loaded and after "Add and save",
# the main window active again after each file dialog.
for which in full 0.5; do
  name=velmora
  [[ $which == 0.5 ]] && name=velmora-0.5
  # Orca thins out its event queue when the machine is busy and may then drop what it would
  # have said; a fault of the program fails every walk, so a failed walk is tried once more.
  mkdir "$work/orca-$which" "$work/orca-$which-again"
  /usr/bin/python3 tests/atspi/orca_road.py "$PWD/$build/bin/$name" "$which" "$work/orca-$which" ||
    { echo "$which: the walk with Orca failed; walking once more" >&2
      /usr/bin/python3 tests/atspi/orca_road.py "$PWD/$build/bin/$name" "$which" "$work/orca-$which-again"; }
done
