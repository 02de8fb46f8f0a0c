# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program on the desktops players use, started headless, as the desktop sees it.
Usage: python3 desktops.py gnome|kwin|sway|held-gnome TARMELON SOURCE_DIR
TARMELON_SCREENSHOTS=DIR keeps the GNOME test's screenshot there."""

import json
import os
from pathlib import Path
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402
from realprogram import (environment, exec_line, fail, find, game_window, hold_through_the_win,  # noqa: E402
                         NO_LEAK_CHECK, press, private_session, Run, wait_for)

ID = "org.tarmelon.Tarmelon"

# The settings portal of a player who chose the dark style and all three title-bar buttons; run apart, so that it
# answers while the test waits.
PORTAL = """
from gi.repository import Gio, GLib
SETTINGS = {"org.freedesktop.appearance": {"color-scheme": GLib.Variant("u", 1)},
            "org.gnome.desktop.wm.preferences": {"button-layout": GLib.Variant("s", "appmenu:minimize,maximize,close")}}
def call(connection, sender, path, interface, method, args, invocation):
    if method == "ReadAll":
        wanted = {k: v for k, v in SETTINGS.items() if k in args[0]}
        return invocation.return_value(GLib.Variant("(a{sa{sv}})", (wanted,)))
    value = SETTINGS.get(args[0], {}).get(args[1])
    if value is None:
        return invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")
    invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read" else value,)))
arg = lambda t, d="in": f'<arg type="{t}" direction="{d}"/>'
XML = ('<node><interface name="org.freedesktop.portal.Settings"><property name="version" type="u" access="read"/>'
       + "".join(f'<method name="{m}">{arg("s")}{arg("s")}{arg("v", "out")}</method>' for m in ("Read", "ReadOne"))
       + f'<method name="ReadAll">{arg("as")}{arg("a{sa{sv}}", "out")}</method></interface></node>')
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/portal/desktop", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call,
                    lambda *args: GLib.Variant("u", 2), None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", 0, None, None)
GLib.MainLoop().run()
"""


class Desktop(Run):
    """A scratch user for one desktop: home, runtime folder, settings in a key file, the menu entry and icon
    installed, and a copy of the game that the user nobody may run too, on the PATH as the entry names it."""

    def __init__(self, binary, source):
        super().__init__()
        os.chmod(self.folder, 0o755)
        home, runtime, games, data = (os.path.join(self.folder, d) for d in ("home", "runtime", "games", "share"))
        for folder in (home, runtime, games, f"{data}/applications", f"{data}/icons/hicolor/48x48/apps"):
            os.makedirs(folder, mode=0o700 if folder == runtime else 0o755)
        shutil.copy(binary, games)
        entry = shutil.copy(Path(source, "packaging", f"{ID}.desktop"), f"{data}/applications")
        shutil.copy(Path(source, "assets", "icon", "tarmelon-48.png"), f"{data}/icons/hicolor/48x48/apps/{ID}.png")
        self.command = exec_line(entry)
        self.env = environment("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", HOME=home, XDG_RUNTIME_DIR=runtime,
                               XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
                               XDG_DATA_DIRS=f"{data}:/usr/local/share:/usr/share", GSETTINGS_BACKEND="keyfile",
                               PATH=games + os.pathsep + os.environ["PATH"], QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                               WAYLAND_DISPLAY="wayland-tarmelon", LSAN_OPTIONS=NO_LEAK_CHECK)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def start(self, *command, **popen):
        return super().start(*command, **{"env": self.env, "stdout": subprocess.DEVNULL, **popen})

    def call(self, name, path, interface, method, args=None):
        """A D-Bus call; None when the name or object is not (yet) there."""
        try:
            return self.bus.call_sync(name, path, interface, method, args, None, 0, 20000, None).unpack()
        except GLib.Error:
            return None


# GNOME Shell answers Eval only in its unsafe mode, which this extension turns on; it hands the test the shell's own
# modules too (ECMAScript ones from 45 on).
EXTENSION = {43: """const { Clutter, GLib, Meta, Shell } = imports.gi;
function init() { return { enable() { global.context.unsafe_mode = true;
    globalThis.T = { Main: imports.ui.main, Clutter, GLib, Meta, Shell }; }, disable() {} }; }""",
             45: """import Clutter from 'gi://Clutter'; import GLib from 'gi://GLib'; import Meta from 'gi://Meta';
import Shell from 'gi://Shell'; import * as Main from 'resource:///org/gnome/shell/ui/main.js';
export default class { enable() { global.context.unsafe_mode = true;
                                  globalThis.T = { Main, Clutter, GLib, Meta, Shell }; } disable() {} }"""}
# The game's window, by its Wayland app id or its X11 class; and what the shell says of it.
FIND = f"global.get_window_actors().map(a => a.meta_window).find(w => ['{ID}', 'tarmelon'].includes(w.get_wm_class()))"
WINDOW = f"""(() => {{ const w = {FIND};
    if (!w) return null;
    const app = T.Shell.WindowTracker.get_default().get_window_app(w), r = w.get_frame_rect();
    return {{ entry: app && app.get_id(), frame: [r.x, r.y, r.width, r.height], focused: w.has_focus(),
              // is_maximized() from mutter 18 on, get_maximized() before
              maximised: w.is_maximized ? w.is_maximized() : w.get_maximized() !== 0, maximisable: w.can_maximize(),
              x11: w.get_client_type() === T.Meta.WindowClientType.X11 }}; }})()"""


def start_gnome(d, x11=False):
    """GNOME Shell (mutter) on Wayland, headless, in the dark style, with XWayland where asked (always on GNOME 43);
    the shell's Eval, once it has started up."""
    version = int(subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout.split()[2]
                  .split(".")[0])
    d.env.update(XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland",
                 DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={d.folder}/system")
    extension = Path(d.env["XDG_DATA_HOME"], "gnome-shell", "extensions", "test@tarmelon.example.org")
    extension.mkdir(parents=True)
    (extension / "metadata.json").write_text(json.dumps({"uuid": extension.name, "name": "Eval",
                                                         "description": "Eval", "shell-version": [str(version)]}))
    (extension / "extension.js").write_text(EXTENSION[45 if version >= 45 else 43])
    for schema, key, value in (("org.gnome.shell", "enabled-extensions", f"['{extension.name}']"),
                               ("org.gnome.shell", "disable-extension-version-validation", "true"),
                               ("org.gnome.desktop.interface", "color-scheme", "prefer-dark"),
                               ("org.gnome.desktop.notifications", "show-banners", "false"),  # none over the title bar
                               # the screenshot shows where the window is, not a frame of its way back there
                               ("org.gnome.desktop.interface", "enable-animations", "false")):
        subprocess.run(["gsettings", "set", schema, key, value], env=d.env, check=True)
    # The shell's login manager wants a system bus; one of its own, empty, will do.
    d.start("dbus-daemon", "--session", "--nofork", "--address=" + d.env["DBUS_SYSTEM_BUS_ADDRESS"])
    d.start(sys.executable, "-c", PORTAL)
    # XWayland as a GNOME session has it, on Debian 12; the game on Qt 6.8 keeps to Wayland.
    d.start("gnome-shell", "--headless", "--wayland", *(["--no-x11"] if version >= 45 and not x11 else []),
            "--virtual-monitor", "1024x768", "--wayland-display", d.env["WAYLAND_DISPLAY"], stderr=subprocess.DEVNULL)
    shell = lambda code: (a := d.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                      GLib.Variant("(s)", (code,)))) and a[0] and a[1] and json.loads(a[1])
    wait_for("GNOME Shell answering", lambda: shell("typeof T") == "object", seconds=60)
    wait_for("the shell started up", lambda: shell("T.Main.layoutManager._startingUp") is False)
    wait_for("the overview gone", lambda: shell("T.Main.overview.hide(); T.Main.overview.visible") is False)
    return version, shell


def gnome(d):
    """GNOME Shell (mutter) on Wayland, in the dark style: launched as its search launches it, the game opens
    focused, its spinner ended by the window (not given up on), matched to its entry, dark. Through XWayland (Qt
    6.4) GNOME's title bar offers no maximise and the shell's maximise leaves the window as it was; on Wayland (Qt
    6.8) the maximise button of the title bar Qt draws does."""
    version, shell = start_gnome(d)
    # The launch's startup sequence, met at once (Wayland) or once its X11 message comes (XWayland).
    shell(f"""globalThis.spinners = []; const tracker = T.Shell.WindowTracker.get_default(), seen = new Set();
              const watch = s => {{ if (seen.has(s.get_id())) return; seen.add(s.get_id());
                  // mutter 18 signals a timeout as any sequence ends, taken over by the window or not: there a
                  // game that dropped the launch's token shows as a second sequence, its own, ended too.
                  {"" if version >= 50 else "s.connect('timeout', () => spinners.push('given up'));"}
                  s.connect('complete', () => spinners.push('ended')); }};
              tracker.connect('startup-sequence-changed', (t, s) => watch(s));
              T.Shell.AppSystem.get_default().lookup_app('{ID}.desktop')
                  .launch(global.get_current_time(), -1, T.Shell.AppLaunchGpu.DEFAULT);
              tracker.get_startup_sequences().forEach(watch);
              globalThis.seat = T.Clutter.get_default_backend().get_default_seat();
              globalThis.pointer = seat.create_virtual_device(T.Clutter.InputDeviceType.POINTER_DEVICE); 0""")
    wait_for("the game's window", lambda: shell(WINDOW))
    # An X11 window's startup ends as it is mapped, before the shell places and focuses it; a sequence a game
    # starts of its own, as it takes the focus.
    opened = wait_for("the window focused", lambda: (w := shell(WINDOW)) and w["focused"] and w, seconds=10)
    spinner = wait_for("the spinner ended", lambda: shell("spinners"))
    if (opened["entry"], spinner, opened["focused"]) != (f"{ID}.desktop", ["ended"], True):
        fail(f"the window opened as {opened}, its spinner {spinner}")
    # A pointer of the test's own clicks the maximise button of Qt's title bar, the second of three at the
    # right: Qt 6.4's 30 px high, Qt 6.8's Adwaita one taller.
    x, y, width, height = opened["frame"]

    def click(at_x, at_y):
        # Warped there first: mutter 18 takes a virtual pointer's first absolute move to y = 0.
        shell(f"seat.warp_pointer({at_x}, {at_y}); pointer.notify_absolute_motion(T.GLib.get_monotonic_time(), "
              f"{at_x}, {at_y})")
        wait_for("the pointer there", lambda: shell("global.get_pointer().slice(0, 2)") == [at_x, at_y])
        for state in ("PRESSED", "RELEASED"):
            shell(f"pointer.notify_button(T.GLib.get_monotonic_time(), 1, T.Clutter.ButtonState.{state})")
    desktop = pyatspi.Registry.getDesktop(0)
    window = wait_for("the game's window on the accessibility bus",  # registered once more with its window
                      lambda: next((a[0] for a in desktop if a and a.name == "tarmelon" and a.childCount), None))
    title_bar, border = height - 621, (width - 533) // 2
    help_button = wait_for("Справка", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Справка"))
    button = help_button.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if version < 45 and not opened["x11"]:  # Debian 12's Qt 6.4
        fail("on GNOME 43 the game drew its own title bar on Wayland, not through XWayland")
    if opened["x11"]:  # through XWayland (Qt 6.4): GNOME's own title bar, and the shell's own maximise
        if opened["maximisable"]:
            fail("GNOME's title bar offers to maximise the window")
        shell(f"{FIND}.maximize(T.Meta.MaximizeFlags.BOTH)")
    else:
        click(x + width - 40, y + 15) if title_bar == 33 else click(x + width - 61, y + 20)

    # Then Справка, clicked where the window opened, again while it is away:
    # once the help shows, the game has answered the maximise click.
    def helped():
        if (panel := find(window, pyatspi.ROLE_PANEL, "Справка")) and panel.getState().contains(pyatspi.STATE_SHOWING):
            return True
        if opened["x11"]:  # the test's pointer reaches no XWayland window of a headless shell 43
            return help_button.queryAction().doAction(0) and None
        click(x + border + button.x + button.width // 2, y + title_bar - border + button.y + button.height // 2)
    wait_for("help panel shown after the maximise", helped)
    after = wait_for("window back as it opened", lambda: (w := shell(WINDOW)) and not w["maximised"]
                     and w["frame"] == opened["frame"] and w, seconds=10)
    # The help panel's background beside its text: the dark style's. Taken again while the shell may still be
    # drawing the window's way back.
    screenshot = os.path.join(os.environ.get("TARMELON_SCREENSHOTS", d.folder), f"gnome-{version}.png")

    def dark():
        d.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
               "Screenshot", GLib.Variant("(bbs)", (False, False, screenshot)))
        return sum(GdkPixbuf.Pixbuf.new_from_file(screenshot).new_subpixbuf(
            x + border + 510, y + title_bar - border + 150, 1, 1).get_pixels()[:3]) <= 300
    wait_for(f"dark help panel background in {screenshot}", dark, seconds=5)
    print(f"GNOME Shell {version} ({'XWayland' if opened['x11'] else 'Wayland'}): opened focused, of its entry, its "
          f"spinner ended, dark; maximised, kept at {after['frame']}")


# What KWin's scripting says of the game's window in KWin's log, after ASK.
KWIN_REPORT = f"""const c = (workspace.windowList ? workspace.windowList() : workspace.clientList())  // KWin 6 : 5
    .find(c => c.desktopFileName === '{ID}');
if (c) {{ ASK }}
print('TARMELON ' + JSON.stringify(c ? {{ tag: 'TAG', frame: [c.frameGeometry.x, c.frameGeometry.y,
    c.frameGeometry.width, c.frameGeometry.height], focused: c.active, maximisable: c.maximizable,
    resizable: c.resizeable }} : {{ tag: 'TAG' }}));"""


def start_kwin(d):
    """KWin (Plasma) on Wayland, headless; its scripting call and its log."""
    d.env.update(XDG_CURRENT_DESKTOP="KDE", QT_LOGGING_RULES="kwin_scripting=true")
    kwin_wayland, log = shutil.which("kwin_wayland"), Path(d.folder, "kwin.log")
    try:
        subprocess.run([kwin_wayland, "--version"], capture_output=True)
    except PermissionError:  # its file capability refused where no new privileges are: a copy without it
        kwin_wayland = shutil.copy(kwin_wayland, d.folder)  # under the name KWin's platform plugin wants
    d.start(kwin_wayland, "--virtual", "--width", "1024", "--height", "768", "--socket", d.env["WAYLAND_DISPLAY"],
            stderr=log.open("w"))
    scripting = lambda method, *args: d.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method,
                                             GLib.Variant(f"({'s' * len(args)})", args) if args else None)
    wait_for("KWin's scripting", lambda: scripting("start") is not None, seconds=60)
    return scripting, log


# Linux's key codes (input-event-codes.h) of the keys the tests press, on a US keyboard.
EVDEV = dict({"Return": 28, "space": 57, "Up": 103, "Down": 108, "Left": 105, "Right": 106, "F1": 59,
              "Control_L": 29, "ctrl": 29, "KP_Enter": 96, "KP_Begin": 76, "Escape": 1},
             **{c: 16 + i for i, c in enumerate("qwertyuiop")}, **{c: 30 + i for i, c in enumerate("asdfghjkl")},
             **{c: 44 + i for i, c in enumerate("zxcvbnm")})


def kwin_keyboard(d):
    """xdotool's key, keydown, keyup and type, and hold(key, seconds), by an emulated keyboard of KWin's own
    (libei, through the connection KWin hands out as for the remote desktop portal): what the compositor gets from
    a keyboard. Capital letters with Shift."""
    import ctypes  # pylint: disable=import-outside-toplevel
    ei = ctypes.CDLL("libei.so.1")
    for name, result, arguments in (("ei_new_sender", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_setup_backend_fd", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
                                    ("ei_get_fd", ctypes.c_int, [ctypes.c_void_p]),
                                    ("ei_dispatch", None, [ctypes.c_void_p]),
                                    ("ei_get_event", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_event_get_type", ctypes.c_int, [ctypes.c_void_p]),
                                    ("ei_event_get_seat", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_event_get_device", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_event_unref", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_device_ref", ctypes.c_void_p, [ctypes.c_void_p]),
                                    ("ei_device_has_capability", ctypes.c_bool, [ctypes.c_void_p, ctypes.c_int]),
                                    ("ei_device_start_emulating", None, [ctypes.c_void_p, ctypes.c_uint32]),
                                    ("ei_device_keyboard_key", None, [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_bool]),
                                    ("ei_device_frame", None, [ctypes.c_void_p, ctypes.c_uint64]),
                                    ("ei_now", ctypes.c_uint64, [ctypes.c_void_p])):
        getattr(ei, name).restype, getattr(ei, name).argtypes = result, arguments
    connection = Gio.bus_get_sync(Gio.BusType.SESSION)
    reply, fds = connection.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/EIS/RemoteDesktop", "org.kde.KWin.EIS.RemoteDesktop", "connectToEIS",
        GLib.Variant("(i)", (1,)), GLib.VariantType("(hi)"), 0, 20000, None, None)
    sender = ei.ei_new_sender(None)
    ei.ei_setup_backend_fd(sender, fds.get(reply.unpack()[0]))
    keyboard = []

    def dispatch():
        ei.ei_dispatch(sender)
        while event := ei.ei_get_event(sender):
            kind = ei.ei_event_get_type(event)
            if kind == 3:  # a seat: bind its keyboard
                ei.ei_seat_bind_capabilities(ctypes.c_void_p(ei.ei_event_get_seat(event)), ctypes.c_int(4),
                                             ctypes.c_void_p(None))
            elif kind == 8 and not keyboard and ei.ei_device_has_capability(ei.ei_event_get_device(event), 4):
                keyboard.append(ei.ei_device_ref(ei.ei_event_get_device(event)))  # resumed: it may emulate
                ei.ei_device_start_emulating(keyboard[0], 1)
            ei.ei_event_unref(event)
        return keyboard
    wait_for("KWin's emulated keyboard", dispatch)

    def key(name, *states):
        # A key tapped goes down and up at once, as from a keyboard: a busy machine cannot hold it long enough to
        # repeat.
        shifted = len(name) == 1 and name.isupper()
        code = EVDEV[name.lower() if shifted else name]
        for pressed in states:
            for sent, down in [(42, True)] * (shifted and pressed) + [(code, pressed)] \
                    + [(42, False)] * (shifted and not pressed):
                ei.ei_device_keyboard_key(keyboard[0], sent, down)
                ei.ei_device_frame(keyboard[0], ei.ei_now(sender))
        dispatch()
        time.sleep(0.02)  # at a typist's pace, no faster than xdotool's

    def keys(command, *args):
        for name in args[0] if command == "type" else args[2:] if args[0] == "--delay" else args:
            key(name, *{"keydown": (True,), "keyup": (False,)}.get(command, (True, False)))

    def hold(name, seconds):
        key(name, True)
        time.sleep(seconds)
        key(name, False)
    return keys, hold


def kwin(d):
    """KWin (Plasma) on Wayland: the window opens focused, of its menu entry, neither maximisable nor resizable;
    KWin's own maximise and resize requests leave it where it was, at its size."""
    scripting, log = start_kwin(d)
    d.start(*d.command, cwd=d.env["HOME"], env=dict(d.env, QT_QPA_PLATFORM="wayland"))

    def report(tag, ask=""):
        Path(d.folder, tag).write_text(KWIN_REPORT.replace("TAG", tag).replace("ASK", ask))
        scripting("loadScript", str(Path(d.folder, tag)), tag)
        scripting("start")
        lines = lambda: (json.loads(line.split("TARMELON ", 1)[1])
                         for line in log.read_text().splitlines() if "TARMELON " in line)
        return wait_for(f"KWin's report {tag}", lambda: next((r for r in lines() if r["tag"] == tag), None))
    tries = iter(range(1000))
    opened = wait_for("the game's window", lambda: (r := report(f"opened{next(tries)}")).get("frame") and r)
    if (opened["focused"], opened["maximisable"], opened["resizable"]) != (True, False, False):
        fail(f"the window opened as {opened}")
    for name, ask in (("maximise", "c.setMaximize(true, true);"),
                      ("resize", "c.frameGeometry = { x: 0, y: 0, width: 800, height: 700 };")):
        if (seen := report(name, ask))["frame"] != opened["frame"]:
            fail(f"asked to {name}, the window went from {opened['frame']} to {seen['frame']}")
    print(f"KWin: opened focused, neither maximisable nor resizable; kept at {opened['frame']}")


def start_sway(d):
    """sway (wlroots), headless; swaymsg for it."""
    d.env.update(XDG_CURRENT_DESKTOP="sway", WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                 WLR_RENDERER="pixman")
    config = Path(d.folder, "config")
    config.write_text("output HEADLESS-1 resolution 1024x768\nxwayland disable\n")
    # sway will not run as root: then it, and what it starts, run as nobody.
    as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if os.getuid() == 0 else []
    for folder in as_user and (d.env["HOME"], d.env["XDG_RUNTIME_DIR"]):
        shutil.chown(folder, "nobody")
    d.start(*as_user, "sway", "-c", str(config), cwd=d.env["HOME"], stderr=subprocess.DEVNULL)
    runtime = d.env["XDG_RUNTIME_DIR"]
    socket = wait_for("sway", lambda: [f for f in os.listdir(runtime) if f.startswith("sway-ipc.")])[0]
    # The display sway names for itself, as for what it starts.
    d.env["WAYLAND_DISPLAY"] = next(f for f in os.listdir(runtime) if f.startswith("wayland-") and "." not in f)
    return lambda *args: json.loads(subprocess.run(["swaymsg", "-s", f"{runtime}/{socket}", "-r", *args],
                                                   capture_output=True, text=True).stdout or "null")


def sway(d):
    """sway (wlroots): the menu entry's Exec line, run as a launcher runs it, opens a focused floating window of the
    entry's app id at its own size; sway's fullscreen request leaves it in its place."""
    swaymsg = start_sway(d)

    def window(node=None):
        node = node or swaymsg("-t", "get_tree") or {}
        if node.get("app_id") == ID:
            return node
        return next(filter(None, map(window, node.get("nodes", []) + node.get("floating_nodes", []))), None)
    swaymsg("exec", shlex.join(d.command))
    looks = []  # the window as sway shows it, look after look: opened once three agree (it settles its frame)

    def settled():
        looks.append(window())
        return len(looks) > 2 and looks[-1] and looks[-1] == looks[-2] == looks[-3] and looks[-1]
    opened = wait_for("the game's window", settled)
    if (opened["focused"], opened["type"], opened["geometry"]["width"], opened["geometry"]["height"]) != \
            (True, "floating_con", 533, 621):
        fail(f"the window opened as {opened}")
    swaymsg(f"[app_id={ID}]", "fullscreen", "enable")
    after = wait_for("the window back from fullscreen", lambda: (w := window()) and not w["fullscreen_mode"] and w)
    if after["rect"] != opened["rect"]:
        fail(f"asked to go fullscreen, the window went from {opened['rect']} to {after['rect']}")
    print(f"sway: opened focused and floating at 533 × 621; sway's fullscreen leaves it at {after['rect']}")


def held_games(d, platforms, keys, hold):
    """A game for each platform and each time in TARMELON_HOLD (2 s unless set): Enter held through the last move
    and at the victory box answers neither box (realprogram.hold_through_the_win)."""
    for platform in platforms:
        for seconds in map(float, os.environ.get("TARMELON_HOLD", "2").split()):
            folder = tempfile.mkdtemp(dir=d.folder)
            game = d.start(d.command[0], cwd=folder, env=dict(d.env, **platform))
            app, window = game_window(game.pid)
            hold_through_the_win(app, window, keys, hold, seconds, os.path.join(folder, "tarmelon.dat"),
                                 new_game=lambda: press(window, "Игра"))
            game.kill()
            game.wait()
            print(f"{platform}: Enter held {seconds} s answered no box")


def gnome_keyboard(shell):
    """xdotool's key, keydown, keyup, type, mousemove and click, and hold(key, seconds), by a virtual keyboard and
    pointer of the shell: what the compositor gets from a keyboard and a mouse."""
    shell("const seat = globalThis.seat = T.Clutter.get_default_backend().get_default_seat();"
          "globalThis.keyboard = seat.create_virtual_device(T.Clutter.InputDeviceType.KEYBOARD_DEVICE);"
          "globalThis.mouse = seat.create_virtual_device(T.Clutter.InputDeviceType.POINTER_DEVICE); 0")
    names = {"ctrl": "Control_L"}

    def key(name, *states):
        # A key tapped goes down and up in one call: the compositor gets both at once, as from a keyboard, and a busy
        # shell cannot hold the key down long enough to repeat.
        shell("(t => {" + "".join(
            f"keyboard.notify_keyval(t + {n * 10000}, T.Clutter.KEY_{names.get(name, name)}, "
            f"T.Clutter.KeyState.{state});" for n, state in enumerate(states)) + "})(T.GLib.get_monotonic_time()); 0")
        time.sleep(0.02)  # at a typist's pace, no faster than xdotool's

    def keys(command, *args):
        if command == "mousemove":
            x, y = args[-2:]
            return shell(f"seat.warp_pointer({x}, {y}); mouse.notify_absolute_motion(T.GLib.get_monotonic_time(), "
                         f"{x}, {y}); 0")
        if command == "click":
            for state in ("PRESSED", "RELEASED"):
                shell(f"mouse.notify_button(T.GLib.get_monotonic_time(), 1, T.Clutter.ButtonState.{state}); 0")
            return None
        for name in args[0] if command == "type" else args[2:] if args[0] == "--delay" else args:
            key(name, *{"keydown": ("PRESSED",), "keyup": ("RELEASED",)}.get(command, ("PRESSED", "RELEASED")))
        return None

    def hold(name, seconds):
        key(name, "PRESSED")
        time.sleep(seconds)
        key(name, "RELEASED")
    return keys, hold


def held_gnome(d):
    """On GNOME's compositor, the keys from a virtual keyboard of the shell: through XWayland, repeated by its X
    server, and on Wayland, repeated by Qt's Wayland client."""
    _, shell = start_gnome(d, x11=True)
    keys, hold = gnome_keyboard(shell)
    # XWayland, as the shell hands it to what it starts.
    x11 = wait_for("XWayland's display", lambda: shell("['DISPLAY', 'XAUTHORITY'].map(T.GLib.getenv)"))
    held_games(d, [{"QT_QPA_PLATFORM": "xcb", "DISPLAY": x11[0], "XAUTHORITY": x11[1]}, {"QT_QPA_PLATFORM": "wayland"}],
               keys, hold)


if __name__ == "__main__":
    private_session()
    with Desktop(os.path.abspath(sys.argv[2]), sys.argv[3]) as desktop:
        {"gnome": gnome, "kwin": kwin, "sway": sway, "held-gnome": held_gnome}[sys.argv[1]](desktop)
