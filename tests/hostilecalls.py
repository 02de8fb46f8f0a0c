# SPDX-License-Identifier: GPL-3.0-or-later
"""What any program on the accessibility bus may send: every method of every kind of accessible object the game
shows, called with out-of-range, negative, huge and missing arguments, in each state of the game. The game must
answer each call or refuse it, and stay alive and answering.
Usage: python3 hostilecalls.py TARMELON [title|board|records|help|victory-box|name-box...]"""

import contextlib
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from realprogram import (environment, fail, find, focused_game, press, private_session, Run,
                         wait_for, win_by_keys)
import pyatspi
from gi.repository import Gio, GLib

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
STATES = ("title", "board", "records", "help", "victory box", "name box")


def start(run, binary, state):
    """The game on an X server of its own, brought to `state`; the game, its name on the accessibility bus, and
    one accessible object of each kind (role and interfaces) as its path and role."""
    env = environment("WAYLAND_DISPLAY", "XDG_DATA_HOME", DISPLAY=run.xvfb(), QT_QPA_PLATFORM="xcb", HOME=run.folder,
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    game = run.start(binary, env=env, cwd=run.folder)
    app, window, xdotool = focused_game(game, env)
    if state in ("board", "victory box", "name box"):
        press(window, "Игра")
    if state in ("victory box", "name box"):
        win_by_keys(app, wait_for("board", lambda: find(window, pyatspi.ROLE_TABLE)), xdotool)
    if state == "name box":
        xdotool("key", "Return")
        wait_for("name box", lambda: any(w and w.description.startswith("Время игры") for w in app))
        xdotool("type", "Klava")
    if state in ("records", "help"):
        press(window, {"records": "Рекорды", "help": "Справка"}[state])
    kinds = {}
    for node in pyatspi.findAllDescendants(app, lambda n: True) + [app]:
        kinds.setdefault((node.getRole(), tuple(sorted(node.get_interfaces()))), (node.path, node.getRoleName()))
    return game, app.app.bus_name, kinds.values()


def calls(introspection, length):
    """Each method's hostile argument lists: all missing, too few, and the first two arguments given every pair of
    hostile values of their types (each later one in turn), the others the first value; for a text, offsets at and
    around its end too."""
    values = dict(VALUES, i=INTS + [length - 1, length, length + 1])
    for interface in ElementTree.fromstring(introspection).iter("interface"):
        for method in interface.iter("method"):
            types = [arg.get("type") for arg in method.iter("arg") if arg.get("direction", "in") == "in"]
            if not types or not all(t in values for t in types):
                continue
            name, signature, first = method.get("name"), f"({''.join(types)})", [values[t][0] for t in types]
            yield interface.get("name"), name, None
            for count in range(1, len(types)):
                yield interface.get("name"), name, GLib.Variant(f"({''.join(types[:count])})", tuple(first[:count]))
            lists = [[first[:1] + [v] + first[2:] for v in values[types[1]]] if len(types) > 1 else [first]]
            lists += [[first[:at] + [v] + first[at + 1:] for v in values[kind]]
                      for at, kind in enumerate(types) if at > 1]
            for args in [[v] + rest[1:] for v in values[types[0]] for rest in lists[0]] + sum(lists[1:], []):
                # A valid action index would press the button: those are the players' own.
                if name != "DoAction" or not 0 <= args[0] < 100:
                    yield interface.get("name"), name, GLib.Variant(signature, tuple(args))


def main(binary, states):
    address = Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, -1, None)[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    count = 0
    for state in states:
        with Run() as run:
            game, name, targets = start(run, binary, state)
            call = lambda path, interface, method, arguments=None: bus.call_sync(
                name, path, interface, method, arguments, None, 0, PATIENCE_MS, None)[0]

            def answers():
                try:
                    return call("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetRole") or True
                except GLib.Error:
                    return False
            for path, role in targets:
                introspection = call(path, "org.freedesktop.DBus.Introspectable", "Introspect")
                length = call(path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant(
                    "(ss)", ("org.a11y.atspi.Text", "CharacterCount"))) if "atspi.Text" in introspection else 0
                for interface, method, arguments in calls(introspection, length):
                    count += 1
                    try:
                        call(path, interface, method, arguments)
                    except GLib.Error as error:
                        # Refused is an answer all the same; none at all leaves the caller waiting.
                        if Gio.DBusError.is_remote_error(error) and Gio.DBusError.get_remote_error(error) not in LOST:
                            continue
                        unanswered = error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT)
                        if unanswered or not answers():
                            with contextlib.suppress(subprocess.TimeoutExpired):  # a crash takes a moment to end it
                                game.wait(timeout=5)
                            what = "crashes" if game.poll() is not None else "unanswered" if answers() else "freezes"
                            fail(f"{state}: {role} {interface}.{method}{arguments} {what}")
            answers() or fail(f"{state}: the game no longer answers")
    print(f"{count} calls, each answered")


if __name__ == "__main__":
    private_session()
    main(os.path.abspath(sys.argv[1]), [state.replace("-", " ") for state in sys.argv[2:]] or STATES)
