#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window against the command line, on a real X server (Xvfb, no window manager): the time
# from Return in the compare file's dialog until the result list and its counter are shown,
# beside `wordlist unknown DICT TEXT` on the same two files, in turns.
#
#   bench/window-time.sh VELMORA WORDLIST DICT TEXT [ROUNDS]     (default 5 rounds)
#
# Each round starts the program, chooses DICT in the first dialog as a person does (a click
# on "...", the path typed, Return), waits until the window is still, then opens the second
# dialog, types TEXT, and presses Return itself (through XTEST, as xdotool does, but from
# the timing process: a key of xdotool reaches the server about 5 ms after it is started),
# the time taken just before the key is sent. Xvfb keeps its screen in a file (-fbdir); the
# window's area of the screen is read from there every millisecond until it stays unchanged
# for 3 s, and the list counts as shown at the first reading that equals that final picture.
# The time thus includes the key's way through the X server to the dialog and the drawing of
# the list. `wordlist unknown` is timed as a whole process right after each round. Prints
# each round and the medians, and the window's time as a multiple of the command line's.
# SNAPSHOT=FILE keeps the last final screen there (XWD), to see what was timed. BENCH_CPU=N
# runs the program and wordlist on processor N (taskset), both on the same one; the X server
# runs wherever the system puts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

[[ $# -ge 4 ]] || { echo "usage: bench/window-time.sh VELMORA WORDLIST DICT TEXT [ROUNDS]" >&2; exit 2; }
velmora=$(realpath "$1")
wordlist=$(realpath "$2")
dict=$(realpath "$3")
text=$(realpath "$4")
rounds=${5:-5}
for tool in Xvfb xdotool xwininfo python3; do
  need_command "$tool" "scripts/deps.sh xvfb xdotool x11-utils python3"
done

tmp=$(mktemp -d)
at_exit 'rm -rf "$tmp"'
mkdir "$tmp/fb" "$tmp/home"
xvfb_start 1024x768x24 -fbdir "$tmp/fb"  # stopped before $tmp goes

HOME=$tmp/home SNAPSHOT=${SNAPSHOT:-} BENCH_CPU=${BENCH_CPU:-} VELMORA=$velmora WORDLIST=$wordlist DICT=$dict TEXT=$text ROUNDS=$rounds \
  FB=$tmp/fb/Xvfb_screen0 python3 - <<'EOF'
import ctypes, mmap, os, statistics, struct, subprocess, sys, time

fb_path = os.environ["FB"]
pin = ["taskset", "-c", os.environ["BENCH_CPU"]] if os.environ["BENCH_CPU"] else []

def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout

class Keyboard:
    """Return pressed through the X server's XTEST extension from this process, as xdotool
    does: the key reaches a window of the server 0.3-1 ms after it is sent, where a key of
    xdotool takes 5-7 ms from its start (its start, its connection, the keyboard's map)."""
    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("window-time: cannot open the display")
        self.returnKey = x11.XKeysymToKeycode(self.display, 0xFF0D)  # XK_Return
    def press_return(self):
        """Presses and releases Return; returns the time just before the press was sent."""
        start = time.perf_counter()
        self.xtst.XTestFakeKeyEvent(self.display, self.returnKey, 1, 0)
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, self.returnKey, 0, 0)
        self.x11.XFlush(self.display)
        return start

class Screen:
    """The Xvfb screen file (XWD): a header, a colour map, then the pixels."""
    def __init__(self, path):
        f = open(path, "rb")
        self.m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        h = struct.unpack(">25I", self.m[:100])
        header_size, ncolors, self.bpl, bpp = h[0], h[19], h[12], h[11]
        self.bytes_per_pixel = bpp // 8
        self.offset = header_size + ncolors * 12
    def area(self, x, y, w, h):
        rows = []
        for r in range(y, y + h):
            start = self.offset + r * self.bpl + x * self.bytes_per_pixel
            rows.append(self.m[start:start + w * self.bytes_per_pixel])
        return b"".join(rows)

def wait_still(screen, rect, quiet=3.0, limit=120.0):
    """Reads the area until it stays the same for `quiet` seconds; returns the readings."""
    readings = []
    last = None
    changed = time.perf_counter()
    start = changed
    while True:
        now = time.perf_counter()
        picture = screen.area(*rect)
        if picture != last:
            last = picture
            changed = now
        readings.append((now, picture))
        if now - changed >= quiet or now - start > limit:
            return readings
        time.sleep(0.001)

def window_geometry(wid):
    info = subprocess.run(["xwininfo", "-id", wid], check=True, capture_output=True, text=True).stdout
    value = lambda key: int(next(l.split(":")[1] for l in info.splitlines() if l.strip().startswith(key)))
    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

def choose(screen, wid, button, path):
    x, y, w, h = window_geometry(wid)
    xdotool("mousemove", str(x + button[0]), str(y + button[1]), "click", "1")
    dialog = None
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               capture_output=True, text=True).stdout.split()
        others = [f for f in found if f != wid and window_geometry(f)[2] > 200]
        if others:
            dialog = others[-1]
            break
        time.sleep(0.05)
    if dialog is None:
        sys.exit("window-time: no file dialog appeared")
    time.sleep(0.5)
    xdotool("type", "--window", dialog, "--delay", "1", path)
    time.sleep(0.5)

def one_round():
    program = subprocess.Popen(pin + [os.environ["VELMORA"]], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        wid = xdotool("search", "--sync", "--onlyvisible", "--name", "^Velmora").split()[0]
        time.sleep(0.5)
        screen = Screen(fb_path)
        x, y, w, h = window_geometry(wid)
        rect = (x, y, w, h)
        # "..." of the first and of the second group box: the group box's place plus the
        # button's place in it plus half its size.
        choose(screen, wid, (16 + 192 + 32, 16 + 24 + 12), os.environ["DICT"])
        xdotool("key", "Return")
        wait_still(screen, rect, quiet=1.0)
        choose(screen, wid, (16 + 192 + 32, 112 + 24 + 12), os.environ["TEXT"])
        start = keyboard.press_return()
        readings = wait_still(screen, rect)
        final = readings[-1][1]
        shown = next(t for t, picture in readings if picture == final)
        if os.environ.get("SNAPSHOT"):
            with open(os.environ["SNAPSHOT"], "wb") as out:
                out.write(screen.m[:])
        return shown - start
    finally:
        program.terminate()
        program.wait()

def command_line():
    start = time.perf_counter()
    subprocess.run(pin + [os.environ["WORDLIST"], "unknown", os.environ["DICT"], os.environ["TEXT"]],
                   check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start

keyboard = Keyboard()
window, cli = [], []
for r in range(int(os.environ["ROUNDS"])):
    window.append(one_round())
    cli.append(command_line())
    print(f"round {r + 1}: window {window[-1]:.3f} s, wordlist unknown {cli[-1]:.3f} s", flush=True)
w, c = statistics.median(window), statistics.median(cli)
print(f"median: window {w:.3f} s, wordlist unknown {c:.3f} s: the window takes {w / c:.2f}x")
print(f"load average {' '.join(open('/proc/loadavg').read().split()[:3])}")
EOF
