#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""One build of the program as a blind user meets it: Orca reads it, xdotool types.

Starts Orca (speech to no device: its debug log records what it would say), then the program,
and walks the road of a typical use with the keyboard alone: Tab to "...", Space, the path
typed into the file dialog, Return (first a name that does not exist, whose error box is
closed with Return, then the dictionary file); the same for the file to compare; Tab to "Add
and save", Space. After each file is loaded and after "Add and save", checks in Orca's log that
each count that changed is spoken once, and after each dialog, that Orca is back in the main
window with a location in it (a key press there finds the window and a focused control). Prints the
speech of each step; exits 1 on the first failed check.

Orca writes its debug log to a terminal (script(1) gives it one), which makes it write each line
at once, so that the road can wait for what Orca says rather than for fixed times.

Needs a display, a session bus with the accessibility bus, orca, xdotool and script;
tests/atspi/orca.sh starts and installs them.

Usage: orca_road.py PROGRAM full|0.5 WORK_FOLDER
"""

import json
import os
import re
import shlex
import signal
import subprocess
import sys
import time

TITLES = {"full": "Velmora", "0.5": "Velmora 0.5"}
# "SPEECH OUTPUT: 'text'", then " voice=NAME" for another voice, then the voice's settings.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?\s*\{.*\}\s*$")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class OrcaLog:
    """Orca's debug log as it grows."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self._offset = 0
        self._partial = ""

    def read(self):
        try:
            with open(self.path, "r", encoding="utf-8", errors="replace") as f:
                f.seek(self._offset)
                data = f.read()
                self._offset = f.tell()
        except FileNotFoundError:
            return
        data = self._partial + data.replace("\r", "")
        *complete, self._partial = data.split("\n")
        self.lines.extend(complete)

    def mark(self):
        self.read()
        return len(self.lines)

    def spoken(self, since):
        self.read()
        said = []
        for line in self.lines[since:]:
            match = SPEECH.search(line)
            if match:
                said.append(match.group(1))
        return said

    def wait(self, predicate, since, timeout):
        """Waits until predicate(lines since `since`) holds; returns whether it did."""
        end = time.monotonic() + timeout
        while True:
            self.read()
            if predicate(self.lines[since:]):
                return True
            if time.monotonic() >= end:
                return False
            time.sleep(0.05)

    def wait_spoken(self, text, since, timeout):
        return self.wait(lambda _: any(text in said for said in self.spoken(since)), since,
                         timeout)

    def settle(self, since, quiet=1.5, timeout=60):
        """Waits until Orca has logged nothing new for `quiet` seconds: it has dealt with every
        event so far."""
        end = time.monotonic() + timeout
        count = self.mark()
        last = time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.1)
            now = self.mark()
            if now != count:
                count, last = now, time.monotonic()
            elif time.monotonic() - last >= quiet:
                return


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def press_held(name, seconds=0.3):
    # A key held as a person holds it, released a moment after what it opened is up (and
    # before the X server would repeat it). Orca takes the window that is active at a key's
    # release for the one it has already presented: a release sent at once, like xdotool key
    # does, can reach it before the window:activate of a box the press opened, and Orca then
    # skips reading that box.
    subprocess.run(["xdotool", "keydown", name], check=True)
    time.sleep(seconds)
    subprocess.run(["xdotool", "keyup", name], check=True)


def type_text(text):
    # As fast as a person types: faster, the events of each character pile up in Orca's queue,
    # which Orca then thins out (a "flood"), dropping events that are not about the focus.
    subprocess.run(["xdotool", "type", "--delay", "100", text], check=True)


def write_orca_settings(folder):
    """Orca's settings: speech on, but no speech server (it logs what it would say)."""
    os.makedirs(folder, exist_ok=True)
    profile = ["Default", "default"]
    settings = {
        "general": {"speechServerFactory": "", "enableSpeech": True, "enableBraille": False,
                    "enableKeyEcho": False,
                    "profile": profile, "activeProfile": profile, "startingProfile": profile},
        "profiles": {"default": {"profile": profile, "pronunciations": {}, "keybindings": {}}},
        "pronunciations": {},
        "keybindings": {},
    }
    with open(os.path.join(folder, "user-settings.conf"), "w") as f:
        json.dump(settings, f)


class Road:
    def __init__(self, program, build, work):
        self.program = program
        self.build = build
        self.title = TITLES[build]
        self.work = work
        self.log = OrcaLog(os.path.join(work, "orca-%s.log" % build.replace(".", "")))
        self.script = None
        self.orca_pid = None
        self.process = None
        self.failures = []
        self.heard = []  # what Orca said in the last step

    # ---- Orca ----
    def start_orca(self):
        prefs = os.path.join(self.work, "orca-prefs")
        write_orca_settings(prefs)
        if os.path.exists(self.log.path):
            os.unlink(self.log.path)
        launch = (
            "import runpy, sys\n"
            "sys.argv = ['orca', '-u', %r, '--debug-file=/dev/tty']\n"
            "main = runpy.run_path('/usr/bin/orca', run_name='orca_launcher')['main']\n"
            # Orca refuses to start while any other Orca of the same user runs anywhere on
            # the machine (another display, the user's own desktop), and names its process
            # "orca" for the others to find: this one, on a display and bus of its own, stays
            # out of their way and they out of its.
            "main.__globals__['otherOrcas'] = lambda: []\n"
            "main.__globals__['setProcessName'] = lambda name: None\n"
            "sys.exit(main())\n" % prefs)
        command = "exec /usr/bin/python3 -c %s" % shlex.quote(launch)
        self.script = subprocess.Popen(["script", "-q", "-f", "-e", "-c", command, self.log.path],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        ok = self.log.wait_spoken("Screen reader on", 0, 60)
        self.orca_pid = self.child_of(self.script.pid)
        check(ok and self.orca_pid, "Orca did not start (its log: %s)" % self.log.path)

    @staticmethod
    def child_of(pid):
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def stop_orca(self):
        if self.orca_pid:
            # Orca takes a signal when it next runs Python code: a key press wakes it.
            try:
                os.kill(self.orca_pid, signal.SIGTERM)
                for _ in range(30):
                    subprocess.run(["xdotool", "key", "shift"], stderr=subprocess.DEVNULL)
                    time.sleep(0.5)
                    os.kill(self.orca_pid, 0)
                os.kill(self.orca_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.script:
            try:
                self.script.wait(10)
            except subprocess.TimeoutExpired:
                self.script.kill()
                self.script.wait()

    # ---- The program ----
    def window_id(self, name, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.process.pid), "--name", name],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            ids = found.stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        return None

    # ---- Steps ----
    def step(self, what):
        print("  %s" % what)
        return self.log.mark()

    def report(self, since):
        self.heard = self.log.spoken(since)
        for said in self.heard:
            print("    SPEECH OUTPUT: %r" % said)

    def tab_to(self, name):
        """Presses Tab until Orca names the control `name`, as a user listening does."""
        if any(s.startswith(name + " push button") for s in self.heard):
            return  # Orca has just named it: the focus is there
        for _ in range(25):
            since = self.step("Tab")
            key("Tab")
            self.log.wait(lambda _: any(name in s for s in self.log.spoken(since)), since, 3)
            self.log.settle(since, quiet=0.5)
            self.report(since)
            if any(s.startswith(name) for s in self.log.spoken(since)):
                return
        raise Failure("Tab never brought Orca to %r" % name)

    def location(self):
        """Presses Shift (harmless) and returns the window and the location Orca finds."""
        since = self.log.mark()
        key("shift")
        found = {}

        def seen(lines):
            for line in lines:
                for field in ("WINDOW", "LOCATION"):
                    match = re.search(r" - %s:\s+(.*)$" % field, line)
                    if match:
                        found[field] = match.group(1).strip()
            return "LOCATION" in found

        self.log.wait(seen, since, 5)
        return found.get("WINDOW"), found.get("LOCATION")

    def expect(self, condition, message):
        """A check that lets the road go on, so that the whole of it is heard."""
        if not condition:
            print("    FAILED: %s" % message)
            self.failures.append(message)

    def expect_counts(self, since, counts, what):
        for count in counts:
            self.log.wait_spoken(count, since, 10)
        self.log.settle(since)
        said = self.log.spoken(since)
        self.report(since)
        lines = self.log.lines[since:]
        for count in counts:
            times = sum(s.count(count) for s in said)
            why = ""
            if times == 0:
                sent = any("showing for [notification | %s]" % count in line for line in lines)
                pruned = any("Pruning event queue" in line for line in lines)
                why = (" (the notification reached Orca%s)" %
                       (", and Orca thinned out its queue" if pruned else "") if sent else
                       " (no notification reached Orca)")
            self.expect(times == 1, "after %s Orca said %r %d times, not once%s" %
                        (what, count, times, why))

    def expect_back_in_window(self, what):
        window, location = self.location()
        print("    then Orca finds window %s, location %s" % (window, location))
        self.expect(window and window.endswith("| %s]" % self.title),
                    "after %s Orca's window is %s, not the main window" % (what, window))
        back = window and window.endswith("| %s]" % self.title) and location != "None"
        self.expect(location and location != "None",
                    "after %s Orca finds no location in the main window" % what)
        if not back:
            # The rest of the road is heard all the same: the window gets the focus again,
            # as when the user clicks it.
            since = self.step("(the window is given the focus)")
            subprocess.run(["xdotool", "windowfocus", "--sync", self.main_window], check=True)
            self.log.settle(since)
            self.report(since)

    def choose_file(self, button, path, counts, error=None):
        self.tab_to(button)
        since = self.step("Space on %r, the file dialog" % button)
        key("space")
        dialog = None
        end = time.monotonic() + 30
        while dialog is None and time.monotonic() < end:
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.process.pid), "--name", "."],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            others = [i for i in ids.stdout.split() if i != self.main_window]
            for candidate in others:
                name = subprocess.run(["xdotool", "getwindowname", candidate],
                                      stdout=subprocess.PIPE, text=True).stdout.strip()
                if name and name != self.title:
                    dialog = candidate
            time.sleep(0.1)
        check(dialog is not None, "no file dialog appeared after Space on %r" % button)
        # The dialog has the focus in its file name box when Orca has read it.
        self.log.settle(since, quiet=1.0)
        self.report(since)
        # The user types the name, listens to what Orca says about it, then presses Return.
        type_text(path)
        self.log.settle(self.log.mark())
        since = self.step("typed %s, Return" % os.path.basename(path))
        press_held("Return")
        if error:
            # The error box: Orca reads it, the user presses Return for its OK.
            self.expect(self.log.wait_spoken(error, since, 15),
                        "Orca did not read the error %r" % error)
            self.log.settle(since)
            self.report(since)
            since = self.step("Return on the error box")
            key("Return")
            self.log.settle(since)
            self.report(since)
            self.expect_back_in_window("the error box")
            return
        self.expect_counts(since, counts, "loading %s" % os.path.basename(path))
        self.expect_back_in_window("the file dialog of %r" % button)

    def run(self, dictionary, text, counts):
        self.start_orca()
        print("%s: Orca is running" % self.build)
        env = dict(os.environ)
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # Qt finds Orca on the bus itself
        since = self.step("start %s" % os.path.basename(self.program))
        self.output = open(os.path.join(self.work, "program-%s.log" % self.build), "wb")
        self.process = subprocess.Popen([self.program], env=env, cwd=self.work,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.main_window = self.window_id("^%s$" % re.escape(self.title))
        check(self.main_window is not None, "the window %r never appeared" % self.title)
        # Without a window manager nothing gives the new window the focus: the user clicks it.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.main_window], check=True)
        self.log.wait_spoken(self.title, since, 10)
        self.log.settle(since)
        self.report(since)

        self.choose_file("Choose dictionary file", os.path.join(self.work, "no such file.txt"),
                         [], error="File not found.")
        self.choose_file("Choose dictionary file", dictionary, counts["dictionary"])
        self.choose_file("Choose file to compare", text, counts["compare"])
        self.tab_to("Add and save")
        since = self.step("Space on 'Add and save'")
        key("space")
        self.expect_counts(since, counts["save"], "\"Add and save\"")
        check(not self.failures, "; ".join(self.failures))
        print("%s: Orca spoke each count once" % self.build)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stop_orca()


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in TITLES:
        sys.exit("usage: orca_road.py PROGRAM full|0.5 WORK_FOLDER")
    program, build, work = sys.argv[1:]
    dictionary = os.path.join(work, "known words.txt")
    text = os.path.join(work, "new text.txt")
    with open(dictionary, "wb") as f:
        f.write(b"one two")
    with open(text, "wb") as f:
        f.write(b"alpha one beta gamma")
    counts = {
        "dictionary": ["2 items found"],
        "compare": ["4 items found", "3 of 3 items selected"],
        "save": ["5 items found", "0 of 0 items selected"],
    }
    road = Road(program, build, work)
    try:
        road.run(dictionary, text, counts)
    except Failure as failure:
        print("Orca road failed (%s build): %s" % (build, failure), file=sys.stderr)
        sys.exit(1)
    finally:
        road.close()


if __name__ == "__main__":
    main()
