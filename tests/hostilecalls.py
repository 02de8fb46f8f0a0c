# SPDX-License-Identifier: GPL-3.0-or-later
"""What any program on the accessibility bus may send: every method and property of every interface of every kind
of accessible object the game shows, and names that no interface has, called with out-of-range, negative, huge and
missing arguments, in each state of the game; the name box holding spaces, punctuation, one letter or nothing, asked
for its text at every offset and boundary. The game must answer each call or refuse it, stay alive and answering and
small in memory. At the end the X server is killed at the name box: the won time must be saved.
Usage: python3 hostilecalls.py TARMELON [title|board|records|help|victory-box|name-box...]"""

import contextlib
import os
from pathlib import Path
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from realprogram import (environment, fail, find, focused_game, name_box_time, press, private_session, Run,
                         wait_for, win_by_keys)
import pyatspi
from gi.repository import Gio, GLib

HUGE, LOW = 2**31 - 1, -2**31
# Past each end of the board (8 x 8, 64 cells), the records (10 x 2, 20 cells) and any count.
INTS = [0, -1, -2, 8, 10, 20, 64, HUGE, LOW]
# For a "u": each boundary type and granularity of a text, and one past them, or a coordinate type.
VALUES = {"i": INTS, "u": [0, 1, 2, 3, 4, 5, 6, 7, 2**32 - 1], "n": [0, -1], "b": [True, False],
          "s": ["", "x" * 300], "v": [GLib.Variant("i", 0)], "d": [0.0, -1e308]}
# A property set to a value of its type or of another.
SETS = [GLib.Variant("i", HUGE), GLib.Variant("s", "x" * 300)]
NO_SUCH = "NoSuchName"
PROPERTIES = "org.freedesktop.DBus.Properties"
# What the name box may hold, each asked of at every offset and boundary: spaces, punctuation, one letter, nothing.
FIELDS = ["", " ", "  ", " Klava", "K", "...", "Klava. Ann!", "Klava"]
TEXT_AT = ["GetTextAtOffset", "GetTextBeforeOffset", "GetTextAfterOffset", "GetStringAtOffset"]
# What the game may answer a call with: anything but nothing.
LOST = ("org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown",
        "org.freedesktop.DBus.Error.Disconnected")
# With TARMELON_HOSTILE_TALLY set, each crash and freeze is counted and the game started again after it.
TALLY = bool(os.environ.get("TARMELON_HOSTILE_TALLY"))
# A freeze is a call not answered in this long, nor the next: the calls answer in milliseconds, even on a machine
# busy with other work.
PATIENCE_MS = 20000 if TALLY else 120000
# The most the game may ever hold in memory (a length taken as asked held 4 GB).
MOST_BYTES = 1 << 30
STATES = ("title", "board", "records", "help", "victory box", "name box")


def start(run, binary, state):
    """The game on an X server of its own, brought to `state`; the game, the accessible application, its name on
    the accessibility bus, and one accessible object of each kind (role and interfaces) as its path and role."""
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
        wait_for("name box", lambda: any(w and w.name.startswith("Поздравляем!") for w in app))
        xdotool("type", "Klava")
    if state in ("records", "help"):
        press(window, {"records": "Рекорды", "help": "Справка"}[state])
    kinds = {}
    for node in pyatspi.findAllDescendants(app, lambda n: True) + [app]:
        kinds.setdefault((node.getRole(), tuple(sorted(node.get_interfaces()))), (node.path, node.getRoleName()))
    return game, app, app.app.bus_name, kinds


def hostile(interface, method, types, length):
    """One method's hostile argument lists: all missing, too few, and the first two arguments given every pair of
    hostile values of their types (each later one in turn), the others the first value; for a text, offsets at and
    around its end too."""
    values = dict(VALUES, i=INTS + [length - 1, length, length + 1])
    first = [values[t][0] for t in types]
    yield interface, method, None
    if not types:
        return
    for count in range(1, len(types)):
        yield interface, method, GLib.Variant(f"({''.join(types[:count])})", tuple(first[:count]))
    lists = [[first[:1] + [v] + first[2:] for v in values[types[1]]] if len(types) > 1 else [first]]
    lists += [[first[:at] + [v] + first[at + 1:] for v in values[kind]] for at, kind in enumerate(types) if at > 1]
    for args in [[v] + rest[1:] for v in values[types[0]] for rest in lists[0]] + sum(lists[1:], []):
        # A valid action index would press the button: those are the players' own.
        if method != "DoAction" or not 0 <= args[0] < 100:
            yield interface, method, GLib.Variant(f"({''.join(types)})", tuple(args))


def interfaces_of(introspection):
    """Each interface's methods (their argument types) and property names."""
    return {interface.get("name"): (
        {m.get("name"): [a.get("type") for a in m.iter("arg") if a.get("direction", "in") == "in"]
         for m in interface.iter("method")},
        [p.get("name") for p in interface.iter("property")])
        for interface in ElementTree.fromstring(introspection).iter("interface")}


def calls(offered, every, length):
    """What one object is sent: for each interface any of the game's objects offers, and one that none does, its
    methods (with hostile arguments where the object offers it, else once), methods by its property names and by no
    name, and through Properties each of its property and method names and no name, read and set."""
    for interface, (methods, properties) in {**every, "org.a11y.atspi.NoSuchInterface": ({}, [])}.items():
        for method, types in methods.items():
            if not all(t in VALUES for t in types):
                continue
            if interface in offered:
                yield from hostile(interface, method, types, length)
            else:
                yield interface, method, GLib.Variant(f"({''.join(types)})", tuple(VALUES[t][0] for t in types)) \
                    if types else None
        for method in ["Get" + p for p in properties] + ["Set" + p for p in properties] + [NO_SUCH]:
            yield interface, method, None
            yield interface, method, GLib.Variant("(ss)", ("", ""))
        names = properties + list(methods) + [m[3:] for m in methods if m[:3] in ("Get", "Set")] + [NO_SUCH, ""]
        for name in names:
            yield PROPERTIES, "Get", GLib.Variant("(ss)", (interface, name))
            for value in SETS:
                yield PROPERTIES, "Set", GLib.Variant("(ssv)", (interface, name, value))
        yield PROPERTIES, "GetAll", GLib.Variant("(s)", (interface,))
    for method, arguments in (("Get", None), ("Get", GLib.Variant("(s)", ("",))), ("GetAll", None), (NO_SUCH, None),
                              ("Set", GLib.Variant("(ss)", ("", "")))):
        yield PROPERTIES, method, arguments


def field_calls():
    """The name box's field made to hold each of FIELDS in turn and asked for its text at every offset and
    boundary; then "Klava" again."""
    for text in FIELDS:
        yield "org.a11y.atspi.EditableText", "SetTextContents", GLib.Variant("(s)", (text,))
        for offset in range(-1, len(text) + 2):
            for boundary in range(8):
                for method in TEXT_AT:
                    yield "org.a11y.atspi.Text", method, GLib.Variant("(iu)", (offset, boundary))
            yield "org.a11y.atspi.Text", "GetCharacterAtOffset", GLib.Variant("(i)", (offset,))
            yield "org.a11y.atspi.Text", "GetText", GLib.Variant("(ii)", (offset, -1))
    yield "org.a11y.atspi.EditableText", "SetTextContents", GLib.Variant("(s)", ("Klava",))


def plan(call, kinds):
    """Every call of the state, as (kind, interface, method, arguments), from the objects' own introspection."""
    offered = {}
    for kind, (path, role) in kinds.items():
        introspection = call(path, "org.freedesktop.DBus.Introspectable", "Introspect")[0]
        length = call(path, PROPERTIES, "Get", GLib.Variant("(ss)", ("org.a11y.atspi.Text", "CharacterCount")))[0] \
            if "atspi.Text" in introspection else 0
        offered[kind] = (interfaces_of(introspection), length)
    every = {}
    for interfaces, _ in offered.values():
        for interface, (methods, properties) in interfaces.items():
            every.setdefault(interface, ({}, []))[0].update(methods)
            every[interface][1].extend(p for p in properties if p not in every[interface][1])
    steps = [(kind, *c) for kind, (interfaces, length) in offered.items() for c in calls(interfaces, every, length)]
    field = next((kind for kind in kinds if "EditableText" in kind[1]), None)
    return steps + [(field, *c) for c in field_calls()] if field else steps


def records(folder):
    """The records file's ten places as (name, time)."""
    data = Path(folder, "tarmelon.dat").read_bytes()
    names = [data[n * 128 + 2:n * 128 + 2 + int.from_bytes(data[n * 128:n * 128 + 2], "little")].decode("cp1251")
             for n in range(10)]
    return list(zip(names, (int.from_bytes(data[(10 + n) * 128:(10 + n) * 128 + 2], "little") for n in range(10))))


def display_lost(run, game, app):
    """The X server killed at the name box: the won time entered under the name typed so far, the file whole."""
    time_taken = name_box_time(next(w for w in app if w and w.name.startswith("Поздравляем!")))
    run.x_server.kill()
    game.wait(timeout=120)
    table = records(run.folder)
    if ("Klava", time_taken) not in table or os.path.getsize(os.path.join(run.folder, "tarmelon.dat")) != 2560:
        fail(f"the X server gone at the name box after {time_taken} s: the records hold {table}")
    print(f"X server killed at the name box: the records hold {table}")


def main(binary, states):
    address = Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, -1, None)[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    count, tally = 0, []
    for state in states:
        steps, done = None, 0
        while True:
            with Run() as run:
                game, app, name, kinds = start(run, binary, state)
                call = lambda path, interface, method, arguments=None: bus.call_sync(
                    name, path, interface, method, arguments, None, 0, PATIENCE_MS, None)

                def answers():
                    try:
                        return call("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetRole") or True
                    except GLib.Error:
                        return False
                steps = steps or plan(call, kinds)
                for index in range(done, len(steps)):
                    kind, interface, method, arguments = steps[index]
                    if kind not in kinds:
                        continue
                    count += 1
                    try:
                        call(kinds[kind][0], interface, method, arguments)
                        continue
                    except GLib.Error as error:
                        # Refused is an answer all the same; none at all leaves the caller waiting.
                        if Gio.DBusError.is_remote_error(error) and Gio.DBusError.get_remote_error(error) not in LOST:
                            continue
                        if not error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) and answers():
                            continue
                    with contextlib.suppress(subprocess.TimeoutExpired):  # a crash takes a moment to end it
                        game.wait(timeout=5)
                    what = "crashes" if game.poll() is not None else "unanswered" if answers() else "freezes"
                    tally.append(what)
                    problem = f"{state}: {kinds[kind][1]} {interface}.{method}{arguments} {what}"
                    if not TALLY:
                        fail(problem)
                    print(problem, flush=True)
                    done = index + 1
                    break
                else:
                    answers() or fail(f"{state}: the game no longer answers")
                    status = Path(f"/proc/{game.pid}/status").read_text()
                    most = int(re.search(r"VmHWM:\s+(\d+) kB", status)[1]) * 1024
                    if most > MOST_BYTES:
                        tally.append("memory")
                        print(f"{state}: the game held {most >> 20} MiB at most", flush=True)
                        TALLY or fail(f"{state}: the game held {most >> 20} MiB at most")
                    if state == "name box":
                        display_lost(run, game, app)
                    break
    print(f"{count} calls" + (f"; {', '.join(f'{tally.count(w)} {w}' for w in sorted(set(tally)))}" if tally
                               else ", each answered"))


if __name__ == "__main__":
    private_session()
    main(os.path.abspath(sys.argv[1]), [state.replace("-", " ") for state in sys.argv[2:]] or STATES)
