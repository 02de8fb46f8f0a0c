# SPDX-License-Identifier: GPL-3.0-or-later
"""What any program on the accessibility bus may send: every method of every
kind of accessible object the game shows, called with out-of-range,
negative, huge and missing arguments, in each state of the game (the title,
the board, the records, the help, the victory box, the name box). The game
must answer each call or refuse it, and stay alive and answering.
Usage: python3 hostilecalls.py TARMELON [--keep-going] [STATE...]
With --keep-going a crash or freeze is counted, the game started anew in
the same state, and the counts printed at the end (for a game that fails).
Named states (title board records help victory-box name-box) are the only ones tried."""

import contextlib
import os
from pathlib import Path
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realprogram import fail, find, game_window, press, wait_for, win_by_keys, xvfb  # noqa: E402
import pyatspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

HUGE, LOW = 2**31 - 1, -2**31
# Past each end of the board (8 x 8, 64 cells), the records (10 x 2, 20 cells) and any count.
INTS = [0, -1, -2, 8, 10, 20, 64, HUGE, LOW]
VALUES = {"i": INTS, "u": [0, 1, 3, 2**32 - 1], "n": [0, -1], "b": [True, False],
          "s": ["", "x" * 300], "v": [GLib.Variant("i", 0)]}
# What the game may answer a call with: anything but nothing.
LOST = ("org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown",
        "org.freedesktop.DBus.Error.Disconnected")
# A freeze is a call not answered in this long; the calls answer in milliseconds.
PATIENCE_MS = 20000


class Game:
    """The game on an X server of its own, its accessibility bus reached directly."""

    def __init__(self, binary):
        self.binary, self.server, self.process = binary, None, None
        self.home = tempfile.mkdtemp()

    def start(self, state):
        self.stop()
        self.server, display = xvfb()
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XDG_DATA_HOME")}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=self.home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        Path(self.home, "tarmelon.dat").unlink(missing_ok=True)
        self.process = subprocess.Popen([self.binary], env=env, cwd=self.home)
        self.app, self.window = game_window(self.process.pid)
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, -1,
                                    None)[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.name = wait_for("the game on the accessibility bus", self.bus_name)
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True)
        xdotool("search", "--sync", "--name", "^Тармелон$", "windowfocus", "--sync")
        if state in ("board", "victory box", "name box"):
            press(self.window, "Игра")
        if state in ("victory box", "name box"):
            table = wait_for("board", lambda: find(self.window, pyatspi.ROLE_TABLE))
            win_by_keys(self.app, table, xdotool)
        if state == "name box":
            xdotool("key", "Return")
            wait_for("name box", lambda: any(w and w.description.startswith("Время игры") for w in self.app))
            xdotool("type", "Klava")
        if state in ("records", "help"):
            press(self.window, {"records": "Рекорды", "help": "Справка"}[state])
        # One object of each kind: role and interfaces.
        self.targets, kinds = {}, set()
        for node in pyatspi.findAllDescendants(self.app, lambda n: True) + [self.app]:
            interfaces = tuple(sorted(node.get_interfaces()))
            if (node.getRole(), interfaces) not in kinds:
                kinds.add((node.getRole(), interfaces))
                self.targets[node.path] = node.getRoleName()
        return self

    def bus_name(self):
        """The game's name on the accessibility bus, found by its process."""
        dbus = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
        for name in self.bus_call(*dbus, "ListNames")[0]:
            with contextlib.suppress(GLib.Error):  # a name gone meanwhile
                if name.startswith(":") and self.bus_call(*dbus, "GetConnectionUnixProcessID",
                                                          GLib.Variant("(s)", (name,)))[0] == self.process.pid:
                    return name
        return None

    def bus_call(self, name, path, interface, method, arguments=None, timeout=PATIENCE_MS):
        return self.bus.call_sync(name, path, interface, method, arguments, None, 0, timeout, None)

    def answers(self):
        """Alive, and answering a plain question."""
        try:
            self.bus_call(self.name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetRole")
            return True
        except GLib.Error:
            return False

    def stop(self):
        for helper in (self.process, self.server):
            if helper and helper.poll() is None:
                helper.kill()
                helper.wait()


def calls(introspection, length):
    """Each method's hostile argument lists: all missing, too few, and the
    first two arguments given every pair of hostile values of their types
    (each later one in turn), the others the first value; for a text, offsets
    at and around its end too."""
    values = dict(VALUES, i=INTS + [length - 1, length, length + 1])
    for interface in ElementTree.fromstring(introspection).iter("interface"):
        for method in interface.iter("method"):
            types = [arg.get("type") for arg in method.iter("arg") if arg.get("direction", "in") == "in"]
            if not types or not all(t in values for t in types):
                continue
            name, signature = method.get("name"), f"({''.join(types)})"
            yield interface.get("name"), name, None
            for count in range(1, len(types)):
                yield interface.get("name"), name, GLib.Variant(f"({''.join(types[:count])})", tuple(
                    values[t][0] for t in types[:count]))
            first = [values[t][0] for t in types]
            lists = [[first[:1] + [v] + first[2:] for v in values[types[1]]] if len(types) > 1 else [first]]
            lists += [[first[:at] + [v] + first[at + 1:] for v in values[kind]] for at, kind in enumerate(types) if at > 1]
            for args in [[v] + rest[1:] for v in values[types[0]] for rest in lists[0]] + sum(lists[1:], []):
                # A valid action index would press the button: those are the players' own.
                if name != "DoAction" or not 0 <= args[0] < 100:
                    yield interface.get("name"), name, GLib.Variant(signature, tuple(args))


STATES = ("title", "board", "records", "help", "victory box", "name box")


def main(binary, keep_going, states):
    game = Game(binary)
    counts = {"calls": 0, "crashes": 0, "freezes": 0, "unanswered": 0}
    broken = []
    try:
        for state in states:
            game.start(state)
            for path, role in list(game.targets.items()):
                introspection = game.bus_call(game.name, path, "org.freedesktop.DBus.Introspectable", "Introspect")[0]
                length = 0
                if "org.a11y.atspi.Text" in introspection:
                    length = game.bus_call(game.name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant(
                        "(ss)", ("org.a11y.atspi.Text", "CharacterCount")))[0]
                for interface, method, arguments in calls(introspection, length):
                    counts["calls"] += 1
                    try:
                        game.bus_call(game.name, path, interface, method, arguments)
                        continue
                    except GLib.Error as error:
                        # Refused is an answer all the same; none at all leaves the caller waiting.
                        if Gio.DBusError.is_remote_error(error) and Gio.DBusError.get_remote_error(error) not in LOST:
                            continue
                        if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) and game.answers():
                            counts["unanswered"] += 1
                            broken.append(f"{state}: {role} {interface}.{method}{arguments} unanswered")
                            print(broken[-1], file=sys.stderr)
                            continue
                    if game.process.poll() is None and game.answers():
                        continue
                    with contextlib.suppress(subprocess.TimeoutExpired):  # a crash takes a moment to end it
                        game.process.wait(timeout=5)
                    what = "crashes" if game.process.poll() is not None else "freezes"
                    counts[what] += 1
                    broken.append(f"{state}: {role} {interface}.{method}{arguments} {what[:-2]}")
                    if not keep_going:
                        fail(broken[-1])
                    print(broken[-1], file=sys.stderr)
                    game.start(state)
    finally:
        game.stop()
    print(", ".join(f"{n} {what}" for what, n in counts.items()))
    if broken:
        fail(f"{len(broken)} calls broke the game")


if __name__ == "__main__":
    # A session bus of its own, as the other real-program tests have.
    if not os.environ.get("TARMELON_PRIVATE_SESSION"):
        os.environ.update(XDG_RUNTIME_DIR=tempfile.mkdtemp(), TARMELON_PRIVATE_SESSION="1")
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    named = [state.replace("-", " ") for state in sys.argv[2:] if state != "--keep-going"]
    main(os.path.abspath(sys.argv[1]), "--keep-going" in sys.argv, named or STATES)
