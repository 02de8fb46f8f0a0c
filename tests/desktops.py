# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program on the desktops players use, each started headless on a
D-Bus session of its own, the window seen as the desktop sees it: started
from the desktop's own menu entry, the window opens focused (the start-up
token taken, the spinner ended) and matched to its entry; asked to maximise
it keeps its size and place.
Usage: python3 desktops.py gnome TARMELON SOURCE_DIR
TARMELON_SCREENSHOTS=DIR keeps a screenshot of each desktop there."""

import json
import os
import re
import shlex
from pathlib import Path
import shutil
import subprocess
import sys
import tempfile
import time

from realprogram import fail, find, wait_for, xvfb
import pyatspi
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

ID = "org.tarmelon.Tarmelon"


def install_entry(data, binary, source):
    """The menu entry, its Exec naming this build, and the icon, as a package lays them out."""
    entry = Path(source, "packaging", f"{ID}.desktop").read_text(encoding="utf-8")
    Path(data, "applications").mkdir(parents=True)
    Path(data, "applications", f"{ID}.desktop").write_text(entry.replace("Exec=tarmelon", f"Exec={binary}"),
                                                            encoding="utf-8")
    icons = Path(data, "icons", "hicolor", "48x48", "apps")
    icons.mkdir(parents=True)
    shutil.copy(Path(source, "assets", "icon", "tarmelon-48.png"), icons / f"{ID}.png")


def desktop_env(scratch, **more):
    """A user of its own: home, runtime folder, settings in a key file, no display of the caller's."""
    home, runtime = (tempfile.mkdtemp(dir=scratch) for _ in range(2))  # each 0700
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), GSETTINGS_BACKEND="keyfile",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               # Qt's Wayland client leaves buffers behind at exit, some in libraries it has already unloaded.
               LSAN_OPTIONS=env.get("LSAN_OPTIONS", "") + ":detect_leaks=0", **more)
    return env


# The desktop's settings portal of a player who chose the dark style and all
# three title-bar buttons; run apart, so that it answers while the test
# waits on a call of its own.
PORTAL = """
from gi.repository import Gio, GLib
XML = '''<node><interface name="org.freedesktop.portal.Settings">
<method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
<property name="version" type="u" access="read"/>
</interface></node>'''
SETTINGS = {"org.freedesktop.appearance": {"color-scheme": GLib.Variant("u", 1)},
            "org.gnome.desktop.wm.preferences": {"button-layout": GLib.Variant("s", "appmenu:minimize,maximize,close")}}
def call(connection, sender, path, interface, method, args, invocation):
    if method == "ReadAll":
        return invocation.return_value(GLib.Variant("(a{sa{sv}})", ({k: v for k, v in SETTINGS.items()
                                                                      if k in args[0] or not args[0]},)))
    value = SETTINGS.get(args[0], {}).get(args[1])
    if value is None:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")
    else:  # Read wraps the value once more
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read" else value,)))
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/portal/desktop", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call,
                    lambda *args: GLib.Variant("u", 2), None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", 0, None, None)
GLib.MainLoop().run()
"""

# GNOME Shell answers Eval only in its unsafe mode, which this extension
# turns on; it also hands the test the shell's own modules.
EXTENSION_43 = """
const { Clutter, GLib, Shell } = imports.gi;
function init() {
    return { enable() { global.context.unsafe_mode = true; globalThis.T = { Main: imports.ui.main, Clutter, GLib, Shell }; },
             disable() {} };
}
"""
EXTENSION_45 = """
import Clutter from 'gi://Clutter';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
export default class {
    enable() { global.context.unsafe_mode = true; globalThis.T = { Main, Clutter, GLib, Shell }; }
    disable() {}
}
"""

# The game's window as the shell sees it: its menu entry, frame, focus and
# maximised state, and the start-up sequences (spinners) still running.
WINDOW = """(() => {
    const w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_wm_class() === '%s');
    const app = w && T.Shell.WindowTracker.get_default().get_window_app(w);
    const r = w && w.get_frame_rect();
    return w ? { entry: app && app.get_id(), frame: [r.x, r.y, r.width, r.height], focused: w.has_focus(),
                                maximised: w.get_maximized() !== 0, canMaximise: w.can_maximize(),
                                history: globalThis.history } : null;
})()""" % ID


def gnome(binary, source):
    """GNOME Shell (mutter) on Wayland, in its dark style: the game started
    from its menu entry as the shell's search starts it opens focused, the
    spinner gone, matched to its entry, dark; a click on the maximise button
    of the title bar Qt draws leaves it where it was, at its size."""
    scratch = tempfile.TemporaryDirectory()
    env = desktop_env(scratch.name, XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland",
                      WAYLAND_DISPLAY="wayland-tarmelon")
    data = os.path.join(scratch.name, "share")
    install_entry(data, binary, source)
    env["XDG_DATA_DIRS"] = data + os.pathsep + env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
    version = int(subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout.split()[2]
                  .split(".")[0])
    extension = Path(env["XDG_DATA_HOME"], "gnome-shell", "extensions", "tarmelon-test@tarmelon.example.org")
    extension.mkdir(parents=True)
    (extension / "metadata.json").write_text(json.dumps({
        "uuid": extension.name, "name": "Tarmelon test", "description": "Eval for the test",
        "shell-version": [str(version)]}))
    (extension / "extension.js").write_text(EXTENSION_45 if version >= 45 else EXTENSION_43)
    # No banners over the title bar.
    for schema, key, value in (("org.gnome.shell", "enabled-extensions", f"['{extension.name}']"),
                               ("org.gnome.shell", "disable-extension-version-validation", "true"),
                               ("org.gnome.desktop.notifications", "show-banners", "false")):
        subprocess.run(["gsettings", "set", schema, key, value], env=env, check=True)
    # The shell's login manager wants a system bus; one of its own, empty, will do.
    system_bus = os.path.join(env["XDG_RUNTIME_DIR"], "system_bus")
    helpers = [subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address=unix:path={system_bus}"], env=env),
               subprocess.Popen([sys.executable, "-c", PORTAL], env=env)]
    env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system_bus}"
    wait_for("system bus", lambda: os.path.exists(system_bus))

    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def shell(code):
        """What the shell's Eval makes of code, or None while it does not answer."""
        try:
            done, answer = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                         GLib.Variant("(s)", (code,)), None, 0, 10000, None).unpack()
        except GLib.Error:
            return None
        return json.loads(answer) if done and answer else None

    try:
        helpers.append(subprocess.Popen(["gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                                         "1024x768", "--wayland-display", env["WAYLAND_DISPLAY"]], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("GNOME Shell answering", lambda: shell("typeof T") == "object", seconds=60)
        # Out of the overview it starts in, as after a search; launched as the search launches.
        wait_for("the shell started up", lambda: shell("T.Main.layoutManager._startingUp") is False)
        wait_for("the overview gone", lambda: shell("T.Main.overview.hide(); T.Main.overview.visible") is False)
        # How its spinner (start-up sequence) ends is noted: by the window, or
        # by the shell giving up.
        shell(f"""T.Shell.AppSystem.get_default().lookup_app('{ID}.desktop').launch(0, -1, T.Shell.AppLaunchGpu.DEFAULT);
                  globalThis.spinners = [];
                  for (const s of T.Shell.WindowTracker.get_default().get_startup_sequences()) {{
                      s.connect('timeout', () => spinners.push('given up'));
                      s.connect('complete', () => spinners.push('ended'));
                  }}
                  spinners.length""")
        wait_for("the game's window", lambda: shell(WINDOW))
        ended = wait_for("the spinner ended", lambda: shell("spinners"))
        opened = shell(WINDOW)
        faults = []
        if (opened["entry"], ended, opened["focused"], opened["maximised"]) != (f"{ID}.desktop", ["ended"], True, False):
            faults.append(f"the window opened as {opened}, its spinner {ended}: not focused, not its menu entry's, "
                          "the spinner given up on or maximised")
        desktop = pyatspi.Registry.getDesktop(0)
        # The game registers on the accessibility bus once more with its window.
        window = wait_for("the game's window on the accessibility bus",
                          lambda: next((a[0] for a in desktop if a and a.name == "tarmelon" and a.childCount), None))
        screenshot = os.path.join(os.environ.get("TARMELON_SCREENSHOTS", scratch.name), f"gnome-{version}.png")
        shot = lambda name: subprocess.run(["gdbus", "call", "--session", "-d", "org.gnome.Shell.Screenshot", "-o",
                                            "/org/gnome/Shell/Screenshot", "-m", "org.gnome.Shell.Screenshot.Screenshot",
                                            "false", "false", name], env=env, check=True, capture_output=True)
        # A pointer of the test's own clicks the maximise button of Qt's title
        # bar, the second of three at the right: Qt 6.4's 30 px high, Qt 6.8's
        # Adwaita one taller. The shell notes each maximised state.
        x, y, width, height = opened["frame"]
        shell(f"""const w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_wm_class() === '{ID}');
                  globalThis.history = [];
                  w.connect('notify::maximized-horizontally', () => history.push(w.get_maximized() !== 0));
                  globalThis.pointer = T.Clutter.get_default_backend().get_default_seat()
                      .create_virtual_device(T.Clutter.InputDeviceType.POINTER_DEVICE);
                  null""")

        def click(at_x, at_y, times=1):
            shell(f"pointer.notify_absolute_motion(T.GLib.get_monotonic_time(), {at_x}, {at_y})")
            wait_for("the pointer there", lambda: shell("global.get_pointer().slice(0, 2)") == [at_x, at_y])
            for state in ("PRESSED", "RELEASED") * times:
                shell(f"pointer.notify_button(T.GLib.get_monotonic_time(), T.Clutter.BUTTON_PRIMARY, "
                      f"T.Clutter.ButtonState.{state})")
        title_bar, border = height - 621, (width - 533) // 2  # as opened
        extents = wait_for("Справка button", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Справка")).queryComponent() \
            .getExtents(pyatspi.WINDOW_COORDS)
        help_at = (x + border + extents.x + extents.width // 2, y + title_bar - border + extents.y + extents.height // 2)
        click(x + width - 40, y + 15) if title_bar == 30 + 3 else click(x + width - 61, y + 20)
        # Then it clicks the game's Справка button where the window opened,
        # again while the window is away: once the help shows, the game has
        # answered the maximise click, and the window is back in its place.
        def helped():
            if (panel := find(window, pyatspi.ROLE_PANEL, "Справка")) and panel.getState().contains(pyatspi.STATE_SHOWING):
                return True
            click(*help_at)
        try:
            wait_for("the help panel", helped)
        except SystemExit:
            faults.append("the window did not come back to where it opened")
        # Granted by the shell or not, the request is over once the window is not maximised.
        try:
            after = wait_for("the window back from maximised", lambda: (w := shell(WINDOW)) and not w["maximised"] and w)
        except SystemExit:
            after = shell(WINDOW)
            faults.append("the window stayed maximised")
        shot(screenshot)
        # The help panel's background, beside its text: the dark style's.
        x, y, *_ = after["frame"]
        pixels = GdkPixbuf.Pixbuf.new_from_file(screenshot).new_subpixbuf(x + border + 510, y + title_bar - border + 150, 1, 1).get_pixels()
        if sum(pixels[:3]) > 3 * 100:
            faults.append(f"the desktop is dark, the window's background {tuple(pixels[:3])} is not")
        if after["frame"] != opened["frame"]:
            faults.append(f"asked to maximise, the window moved or changed size: {opened['frame']} -> {after['frame']}"
                 f" (maximised states on the way: {after['history']})")
        if faults:
            fail("; ".join(faults))
        print(f"GNOME Shell {version}: opened focused, its spinner ended by the window, matched to {after['entry']}, "
              f"dark; after the maximise button its frame is still {after['frame']} (maximised on the way: "
              f"{after['history']}); screenshot {screenshot}")
    finally:
        for helper in reversed(helpers):
            helper.kill()
            helper.wait()
        scratch.cleanup()


def as_user(env):
    """sway will not run as root: as root, the compositor and what it starts run as nobody, in folders of nobody's."""
    if os.getuid() != 0:
        return []
    for folder in (env["HOME"], env["XDG_RUNTIME_DIR"]):
        shutil.chown(folder, "nobody")
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]


def sway(binary, source):
    """sway (wlroots) headless: the menu entry's Exec line, run as a launcher
    runs it (swaymsg exec), opens a focused window of the entry's app id, at
    its own size; sway's fullscreen request leaves it in its place."""
    scratch = tempfile.TemporaryDirectory()
    os.chmod(scratch.name, 0o755)
    # A copy of the game that nobody may run, wherever the build is.
    games = os.path.join(scratch.name, "games")
    os.mkdir(games)
    shutil.copy(binary, games)
    env = desktop_env(scratch.name, XDG_CURRENT_DESKTOP="sway", WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                      WLR_RENDERER="pixman", PATH=games + os.pathsep + os.environ["PATH"])
    config = Path(scratch.name, "config")
    config.write_text("output HEADLESS-1 resolution 1024x768\nxwayland disable\n")
    entry = Path(source, "packaging", f"{ID}.desktop").read_text(encoding="utf-8")
    command = next(line[5:] for line in entry.splitlines() if line.startswith("Exec="))
    compositor = subprocess.Popen([*as_user(env), "sway", "-c", str(config)], env=env, cwd=env["HOME"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        sockets = lambda: [f for f in os.listdir(env["XDG_RUNTIME_DIR"]) if f.startswith("sway-ipc.")]
        env["SWAYSOCK"] = os.path.join(env["XDG_RUNTIME_DIR"], wait_for("sway", sockets)[0])
        swaymsg = lambda *args: json.loads(subprocess.run(["swaymsg", "-r", *args], env=env, capture_output=True,
                                                          text=True).stdout or "null")

        def window():
            def views(node):
                yield node
                for child in node.get("nodes", []) + node.get("floating_nodes", []):
                    yield from views(child)
            return next((v for v in views(swaymsg("-t", "get_tree") or {}) if v.get("app_id") == ID), None)

        swaymsg("exec", command)
        opened = wait_for("the game's window", window)
        faults = []
        if (opened["focused"], opened["type"], opened["geometry"]["width"], opened["geometry"]["height"]) != \
                (True, "floating_con", 533, 621):
            faults.append(f"the window opened as {opened}: not focused, not floating or not 533 × 621")
        swaymsg(f"[app_id={ID}]", "fullscreen", "enable")
        try:
            after = wait_for("the window back from fullscreen", lambda: (w := window()) and not w["fullscreen_mode"] and w)
        except SystemExit:
            after = window()
            faults.append("the window stayed fullscreen")
        if after["rect"] != opened["rect"]:
            faults.append(f"asked to go fullscreen, the window moved or changed size: {opened['rect']} -> {after['rect']}")
        screenshot = os.path.join(os.environ.get("TARMELON_SCREENSHOTS", scratch.name), "sway.png")
        if shutil.which("grim"):
            subprocess.run(["grim", screenshot], env=dict(env, WAYLAND_DISPLAY=find_socket(env)), check=True)
        if faults:
            fail("; ".join(faults))
        print(f"sway: opened focused, floating, app id {after['app_id']}, 533 × 621; after sway's fullscreen request "
              f"its frame is still {after['rect']}; screenshot {screenshot}")
    finally:
        compositor.terminate()
        compositor.wait()
        scratch.cleanup()


# What KWin's scripting says of the game's window, one line a report in
# KWin's log; ASK may first ask the window something.
KWIN_REPORT = """
// KWin 6 calls its clients windows.
const c = (workspace.windowList ? workspace.windowList() : workspace.clientList()).find(c => c.desktopFileName === '%s');
if (c) {
    ASK
}
const g = c && c.frameGeometry;
print('TARMELON ' + JSON.stringify(c ? { tag: 'TAG', entry: c.desktopFileName, frame: [g.x, g.y, g.width, g.height],
                                         focused: c.active, maximisable: c.maximizable, resizable: c.resizeable }
                                     : { tag: 'TAG' }));""" % ID


def kwin_screenshot(bus, path):
    """KWin's own screenshot of the whole screen, raw pixels through a pipe, stored as PNG."""
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new_from_array([write_end])
    answer, _ = bus.call_with_unix_fd_list_sync("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                                                "CaptureWorkspace", GLib.Variant("(a{sv}h)", ({}, 0)), None, 0, 10000,
                                                fds, None)
    os.close(write_end)  # KWin holds its own copy, whose closing ends the pixels
    info = answer.unpack()[0]
    with os.fdopen(read_end, "rb") as pipe:
        raw = bytearray(pipe.read())
    raw[0::4], raw[2::4] = raw[2::4], raw[0::4]  # BGRA in memory: the RGBA GdkPixbuf wants
    GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(raw)), GdkPixbuf.Colorspace.RGB, True, 8, info["width"],
                                    info["height"], info["stride"]).savev(path, "png", [], [])


def kwin(binary, source):
    """KWin (Plasma) on Wayland, headless: the window opens focused, of its
    menu entry, neither maximisable nor resizable; KWin's own maximise and
    resize requests leave it where it was, at its size."""
    scratch = tempfile.TemporaryDirectory()
    env = desktop_env(scratch.name, XDG_CURRENT_DESKTOP="KDE", WAYLAND_DISPLAY="wayland-tarmelon",
                      QT_LOGGING_RULES="kwin_scripting=true", KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
    data = os.path.join(scratch.name, "share")
    install_entry(data, binary, source)
    env["XDG_DATA_DIRS"] = data + os.pathsep + env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
    kwin_wayland = shutil.which("kwin_wayland")
    try:
        subprocess.run([kwin_wayland, "--version"], capture_output=True)
    except PermissionError:
        # Its file capability (CAP_SYS_RESOURCE) is refused where new privileges
        # are: a copy without it runs, under the name KWin's platform plugin wants.
        kwin_wayland = shutil.copy(kwin_wayland, scratch.name)
    log = Path(scratch.name, "kwin.log")
    compositor = subprocess.Popen([kwin_wayland, "--virtual", "--width", "1024", "--height", "768", "--socket",
                                   env["WAYLAND_DISPLAY"]], env=env, stdout=subprocess.DEVNULL, stderr=log.open("w"))
    game = None
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def report(tag, ask=""):
        script = Path(scratch.name, f"{tag}.js")
        script.write_text(KWIN_REPORT.replace("TAG", tag).replace("ASK", ask))
        call = lambda method, args: bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method, args,
                                                  None, 0, 10000, None)
        call("loadScript", GLib.Variant("(ss)", (str(script), tag)))
        call("start", None)
        lines = lambda: [json.loads(line.split("TARMELON ", 1)[1]) for line in log.read_text().splitlines()
                         if "TARMELON " in line]
        return wait_for(f"KWin's report {tag}", lambda: next((r for r in lines() if r["tag"] == tag), None))

    try:
        def scripting():
            try:
                return bus.call_sync("org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Peer", "Ping", None, None, 0,
                                     10000, None) is not None
            except GLib.Error:
                return False
        wait_for("KWin's scripting", scripting, seconds=60)
        game = subprocess.Popen([binary], cwd=env["HOME"], env=dict(env, QT_QPA_PLATFORM="wayland"))
        opened = wait_for("the game's window", lambda: (r := report(f"opened{time.monotonic_ns()}")).get("entry") and r)
        faults = []
        if (opened["entry"], opened["focused"], opened["maximisable"], opened["resizable"]) != (ID, True, False, False):
            faults.append(f"the window opened as {opened}: not its entry's, not focused, maximisable or resizable")
        maximised = report("maximised", "c.setMaximize(true, true);")
        resized = report("resized", "c.frameGeometry = { x: 0, y: 0, width: 800, height: 700 };")
        after = report("after")
        for name, seen in (("maximise", maximised), ("resize", resized), ("both", after)):
            if seen["frame"] != opened["frame"]:
                faults.append(f"asked to {name}, the window moved or changed size: {opened['frame']} -> {seen['frame']}")
        screenshot = os.path.join(os.environ.get("TARMELON_SCREENSHOTS", scratch.name), "kwin.png")
        try:
            kwin_screenshot(bus, screenshot)
        except GLib.Error as error:  # KWin 6 headless has no screenshot effect loaded
            screenshot = f"none ({error.message})"
        if faults:
            fail("; ".join(faults))
        print(f"KWin: opened focused, of {after['entry']}, not maximisable, not resizable; after KWin's maximise and "
              f"resize requests its frame is still {after['frame']}; screenshot {screenshot}")
    finally:
        if game:
            game.kill()
            game.wait()
        compositor.kill()
        compositor.wait()
        scratch.cleanup()


def openbox(binary, source):
    """openbox on X11: the menu entry's Exec line with a start-up id opens the
    focused window of the entry's class, which ends the start-up sequence; the
    window offers neither maximise nor resize, and a maximise and a
    fullscreen request leave it where it was, at its size."""
    scratch = tempfile.TemporaryDirectory()
    server, display = xvfb()
    env = desktop_env(scratch.name, DISPLAY=display, PATH=os.path.dirname(binary) + os.pathsep + os.environ["PATH"])
    entry = dict(line.split("=", 1) for line in Path(source, "packaging", f"{ID}.desktop").read_text(
        encoding="utf-8").splitlines() if "=" in line and not line.startswith("#"))
    x = lambda *args: subprocess.run(args, env=env, capture_output=True, text=True).stdout
    helpers = [server, subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL)]
    try:
        wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        # What is said to the root window: the start-up messages among it.
        messages = Path(scratch.name, "root.log")
        helpers.append(subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "property"], env=env,
                                        stdout=messages.open("w")))
        wait_for("xev", lambda: x("xprop", "-root", "-f", "_TARMELON_TEST", "8s", "-set", "_TARMELON_TEST", "x") == ""
                 and "_TARMELON_TEST" in messages.read_text())
        helpers.append(subprocess.Popen(shlex.split(entry["Exec"]), cwd=env["HOME"],
                                        env=dict(env, DESKTOP_STARTUP_ID="tarmelon-menu-1_TIME0")))
        window = wait_for("the game's window", lambda: x("xdotool", "search", "--name", "^Тармелон$").split())[0]
        geometry = lambda: re.findall(r"(?:Absolute upper-left [XY]|Width|Height): +(-?[0-9]+)", x("xwininfo", "-id", window))
        opened = geometry()
        faults = []
        actions, wm_class = x("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"), x("xprop", "-id", window, "WM_CLASS")
        if "MAXIMIZE" in actions or "_NET_WM_ACTION_RESIZE" in actions:
            faults.append(f"the window manager offers {actions.strip()}")
        if f'"{entry["StartupWMClass"]}"' not in wm_class:
            faults.append(f"the window's class {wm_class.strip()} is not the menu entry's {entry['StartupWMClass']}")
        if int(x("xdotool", "getactivewindow") or 0) != int(window):
            faults.append("the window opened without the focus")
        if "_NET_STARTUP_INFO_BEGIN" not in messages.read_text():
            faults.append("no start-up message ended the sequence")
        for state in ("maximized_vert,maximized_horz", "fullscreen"):
            x("wmctrl", "-i", "-r", window, "-b", f"add,{state}")
        try:
            wait_for("the window back as it was", lambda: not x("xprop", "-id", window, "_NET_WM_STATE").split("=")[1].strip()
                     and geometry() == opened)
        except SystemExit:
            faults.append(f"asked to maximise and go fullscreen, the window went from {opened} to {geometry()}, "
                          f"{x('xprop', '-id', window, '_NET_WM_STATE').strip()}")
        screenshot = os.path.join(os.environ.get("TARMELON_SCREENSHOTS", scratch.name), "openbox.png")
        if shutil.which("import"):
            x("import", "-window", "root", screenshot)
        if faults:
            fail("; ".join(faults))
        print(f"openbox: opened focused, of class {entry['StartupWMClass']}, its start-up sequence ended, no maximise or "
              f"resize offered; after maximise and fullscreen requests still at {opened}; screenshot {screenshot}")
    finally:
        for helper in reversed(helpers):
            helper.kill()
            helper.wait()
        scratch.cleanup()


def find_socket(env):
    return next(f for f in sorted(os.listdir(env["XDG_RUNTIME_DIR"])) if f.startswith("wayland-") and not f.endswith(".lock"))


if __name__ == "__main__":
    # A session bus of its own, whose accessibility bus lives in a runtime
    # folder of its own: tests side by side must not meet.
    if not os.environ.get("TARMELON_PRIVATE_SESSION"):
        os.environ.update(XDG_RUNTIME_DIR=tempfile.mkdtemp(), TARMELON_PRIVATE_SESSION="1")
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    {"gnome": gnome, "kwin": kwin, "openbox": openbox, "sway": sway}[sys.argv[1]](os.path.abspath(sys.argv[2]), *sys.argv[3:])
