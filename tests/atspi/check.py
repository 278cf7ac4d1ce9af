#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The window of one build as a screen reader meets it on a real AT-SPI bus.

Starts tests/atspi/atspi_window with a result list of three words, walks the window's
accessible tree, then Tabs into the list and presses Space twice, listening to the events a
screen reader would get. Checks the names, descriptions and relations of the controls, the role
and states of ticked and unticked entries, and that each Space sends one "checked" state change
for the entry it toggled. Prints what it saw; exits 1 on the first failed check.

Needs a display (DISPLAY), a session bus with an accessibility bus (AT-SPI) and xdotool;
tests/atspi/run.sh starts all of them.

Usage: check.py PROGRAM full|0.5
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

TITLES = {"full": "Velmora", "0.5": "Velmora 0.5"}
WORDS = ["alpha", "beta", "gamma"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def spin(predicate, timeout):
    """Runs the main loop until predicate() holds or timeout seconds have passed."""
    context = GLib.MainContext.default()
    end = time.monotonic() + timeout
    while True:
        while context.pending():
            context.iteration(False)
        if predicate():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(0.02)


def role_name(acc):
    return acc.getRoleName()


def states(acc):
    return {s.value_nick for s in acc.getState().getStates()}


def relations(acc):
    """{relation name: [target names]}"""
    result = {}
    for relation in acc.getRelationSet():
        name = relation.getRelationType().value_nick
        result.setdefault(name, []).extend(
            relation.getTarget(i).name for i in range(relation.getNTargets()))
    return result


def describe(acc):
    return "%s %r (states: %s)" % (role_name(acc), acc.name, ", ".join(sorted(states(acc))))


def find_window(title, process):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if app.get_process_id() != process.pid:
                continue
        except GLib.Error:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def walk(acc, found, depth=0):
    """Every accessible below acc, except the entries of lists (they are read on their own)."""
    found.append(acc)
    if acc.getRole() == pyatspi.ROLE_LIST or depth > 12:
        return
    for child in acc:
        if child is not None:
            walk(child, found, depth + 1)


def one(found, role, name):
    matches = [a for a in found if a.getRole() == role and a.name == name]
    if len(matches) != 1:
        seen = "; ".join("%s %r" % (role_name(a), a.name) for a in found)
        raise Failure("expected one %s named %r, found %d among: %s" % (role, name,
                                                                      len(matches), seen))
    return matches[0]


def run(program, build):
    title = TITLES[build]
    folder = tempfile.mkdtemp(prefix="velmora-atspi-")
    dictionary = os.path.join(folder, "known words.txt")
    text = os.path.join(folder, "new text.txt")
    with open(dictionary, "wb") as f:
        f.write(b"one two")
    with open(text, "wb") as f:
        f.write(b"alpha one beta gamma")

    events = []

    def listen(event):
        try:
            events.append((event.type, event.source, event.detail1))
        except Exception:  # an event of an object already gone
            pass

    for kind in ("object:state-changed:checked", "object:state-changed:focused",
                 "object:property-change:accessible-description"):
        pyatspi.Registry.registerEventListener(listen, kind)

    process = subprocess.Popen([program, build, dictionary, text])
    try:
        window = None
        found = spin(lambda: find_window(title, process) is not None, 30)
        check(found, "the window %r never appeared on the AT-SPI bus" % title)
        window = find_window(title, process)
        print("%s: window %r on the AT-SPI bus" % (build, title))

        # ---- The tree: names, descriptions, relations ----
        found = []
        walk(window, found)
        view1 = one(found, pyatspi.ROLE_PUSH_BUTTON, "View dictionary file")
        view2 = one(found, pyatspi.ROLE_PUSH_BUTTON, "View file to compare")
        check("dictionary" in view1.description, "first view button: %r" % view1.description)
        check("compare" in view2.description, "second view button: %r" % view2.description)
        print("  view buttons: %r (%s), %r (%s)" %
              (view1.name, view1.description, view2.name, view2.description))

        edit1 = one(found, pyatspi.ROLE_TEXT, "Dictionary file")
        edit2 = one(found, pyatspi.ROLE_TEXT, "File to compare")
        listbox = one(found, pyatspi.ROLE_LIST, "Unknown words")
        for control, count in ((edit1, "2 items found"), (edit2, "4 items found"),
                               (listbox, "3 of 3 items selected")):
            check(control.description.startswith(count),
                  "%r: description %r does not start with %r" % (control.name,
                                                                 control.description, count))
            # A counter is a status bar; the notification inside it, named by the count, is
            # what a screen reader hears when the count changes.
            label = one(found, pyatspi.ROLE_STATUS_BAR, count)
            notice = one(found, pyatspi.ROLE_NOTIFICATION, count)
            check(notice.parent == label and label.childCount == 1,
                  "the notification %r is not the one child of its counter" % count)
            check(control.name in relations(label).get("label-for", []),
                  "label %r: relations %r, not a label for %r" % (count, relations(label),
                                                                  control.name))
            # The list is labelled by its counter too: its entry takes the focus, and of the
            # list around it a screen reader reads the label.
            labels = relations(control).get("labelled-by", [])
            check((count in labels) == (control is listbox),
                  "%r: labelled by %r" % (control.name, labels))
            print("  %r: description %r, labelled by %r; label %r: %r" %
                  (control.name, control.description, labels, count, relations(label)))

        # ---- The entries before any tick changes ----
        check(listbox.childCount == len(WORDS), "the list has %d children" % listbox.childCount)
        for i, word in enumerate(WORDS):
            entry = listbox.getChildAtIndex(i)
            print("  entry %d: %s" % (i, describe(entry)))
            check(entry.name == word, "entry %d is named %r" % (i, entry.name))
            check(entry.getRole() == pyatspi.ROLE_CHECK_BOX,
                  "entry %r has the role %s, not check box" % (word, role_name(entry)))
            check("checked" in states(entry), "ticked entry %r lacks 'checked'" % word)

        # ---- Tab into the list, as the user does ----
        subprocess.run(["xdotool", "search", "--sync", "--pid", str(process.pid), "--name",
                        "^%s$" % title, "windowfocus", "--sync"], check=True,
                       stdout=subprocess.DEVNULL)
        focused = None
        for _ in range(20):
            del events[:]
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            spin(lambda: any(e[0] == "object:state-changed:focused" and e[2] == 1
                             for e in events), 2)
            gained = [e[1] for e in events if e[0] == "object:state-changed:focused" and e[2]]
            print("  Tab: focus on %s" % (describe(gained[-1]) if gained else "nothing"))
            if gained and gained[-1].getRole() == pyatspi.ROLE_CHECK_BOX:
                focused = gained[-1]
                break
        check(focused is not None, "Tab never brought the focus to an entry of the list")
        print("  focus: %s" % describe(focused))
        check(focused.name == WORDS[0], "the focus lies on %r" % focused.name)

        # ---- Space unticks the entry, Space again ticks it ----
        for press, expected in (("untick", 0), ("tick", 1)):
            del events[:]
            subprocess.run(["xdotool", "key", "space"], check=True)
            spin(lambda: any(e[0] == "object:state-changed:checked" for e in events), 5)
            spin(lambda: False, 0.3)  # and whatever follows at once
            checked = [e for e in events if e[0] == "object:state-changed:checked"]
            check(len(checked) == 1, "Space (%s) sent %d checked events" % (press, len(checked)))
            _, source, detail = checked[0]
            print("  Space (%s): object:state-changed:checked %d from %s" %
                  (press, detail, describe(source)))
            check(source.name == WORDS[0] and source.getRole() == pyatspi.ROLE_CHECK_BOX,
                  "the event came from %s" % describe(source))
            check(detail == expected, "detail %d after Space (%s)" % (detail, press))
            check(("checked" in states(source)) == bool(expected),
                  "states after Space (%s): %s" % (press, sorted(states(source))))
            count = "%d of 3 items selected" % (2 + expected)
            check(spin(lambda: listbox.description.startswith(count), 2),
                  "list description %r after Space (%s)" % (listbox.description, press))
            changed = [e for e in events
                       if e[0] == "object:property-change:accessible-description"]
            check(changed, "no description change for the list after Space (%s)" % press)
            print("    list description now %r" % listbox.description)
            if not expected:
                unticked = listbox.getChildAtIndex(0)
                print("    unticked entry: %s" % describe(unticked))
                check(unticked.getRole() == pyatspi.ROLE_CHECK_BOX and
                      "checked" not in states(unticked),
                      "unticked entry: %s" % describe(unticked))

        # ---- "Cancel and exit" by its action: the program ends cleanly ----
        exit_button = one(found, pyatspi.ROLE_PUSH_BUTTON, "Cancel and exit")
        action = exit_button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, "Cancel and exit: actions %r" % names)
        action.doAction(names.index("Press"))
        try:
            status = process.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Cancel and exit")
        check(status == 0, "the program ended with status %d" % status)
        print("%s: all AT-SPI checks passed" % build)
    finally:
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        pyatspi.Registry.deregisterEventListener(listen, "object:state-changed:checked",
                                                 "object:state-changed:focused",
                                                 "object:property-change:accessible-description")


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in TITLES:
        sys.exit("usage: check.py PROGRAM full|0.5")
    try:
        run(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print("AT-SPI check failed (%s build): %s" % (sys.argv[2], failure), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
