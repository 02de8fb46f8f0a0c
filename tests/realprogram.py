# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program as a player and a screen reader meet it, the board read through AT-SPI; and the helpers the
other real-program tests share.
Usage: python3 realprogram.py orca|orca-gnome|orca-kwin|held TARMELON | wayland TARMELON DESKTOP_ENTRY"""

import contextlib
import ctypes.util
import os
from pathlib import Path
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib
from Xlib import X, XK
import Xlib.display
from Xlib.ext import xtest

# A cell's name: what it holds, whether it is selected, and with Qt 6.4 the focus cell's news.
CELL = re.compile(r"^(?P<bare>(?:пусто|(?P<colour>красная|синяя) сфера (?P<size>[1-9]))(?:, выбрана)?)"
                  r"(?:\. (?:(?:Обе сферы исчезли\. )?(?:Появилось сфер: \d+\. )?Красных \d+, синих \d+|Выбор снят))?$")
COUNTERS = ("Красных сфер: ", "Синих сфер: ")
# What a player hears that the braille display must show too.
BRAILLE_FACTS = ("move news", "selection", "panel", "victory box", "name box", "records place")
DONE, CUT = "✓ said", "✗ cut"  # the speech output's marks: an utterance said to its end, or cut
# Qt's Wayland client leaves buffers behind at exit, some in libraries it has already unloaded.
NO_LEAK_CHECK = os.environ.get("LSAN_OPTIONS", "") + ":detect_leaks=0"


def fail(message):
    sys.exit(f"FAIL: {message}")


def private_session():
    """Runs this script anew on a session bus and runtime folder (the accessibility bus's) of its own: tests side
    by side must not meet. The desktop it was started from, its display gone or not, is never reached: the
    accessibility registry would end at once on a display it cannot open."""
    if not os.environ.get("TARMELON_PRIVATE_SESSION"):
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
            os.environ.pop(name, None)
        os.environ.update(XDG_RUNTIME_DIR=tempfile.mkdtemp(), TARMELON_PRIVATE_SESSION="1")
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])


class Run(contextlib.ExitStack):
    """A test's scratch folder and the processes it starts: at its end, whatever the outcome, each process is
    ended and reaped (a screen reader not yet reaped still counts as running) and the folder removed."""

    def __init__(self):
        super().__init__()
        self.folder = tempfile.mkdtemp()
        self.callback(shutil.rmtree, self.folder, ignore_errors=True)

    def start(self, *command, **popen):
        process = subprocess.Popen(command, **popen)
        self.callback(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        """Asked to end first (Orca then writes out the rest of its debug file), then killed."""
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

    def xvfb(self):
        """An X server of its own (as x_server); its display name once it is ready."""
        read_end, write_end = os.pipe()
        self.x_server = self.start("Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", pass_fds=(write_end,))
        os.close(write_end)
        return ":" + os.fdopen(read_end).readline().strip()


def window_manager(run, env, *command):
    """Starts the window manager and waits until it manages windows: a window mapped while openbox starts up stays
    unmapped."""
    run.start(*command, env=env, stderr=subprocess.DEVNULL)
    display = Xlib.display.Display(env["DISPLAY"])
    check = display.intern_atom("_NET_SUPPORTING_WM_CHECK")
    wait_for(f"{command[0]} managing windows", lambda: display.screen().root.get_full_property(check, X.AnyPropertyType))
    display.close()


def environment(*drop, **values):
    return dict({k: v for k, v in os.environ.items() if k not in drop}, **values)


def exec_line(entry):
    lines = Path(entry).read_text(encoding="utf-8").splitlines()
    return shlex.split(next(line[5:] for line in lines if line.startswith("Exec=")))


def wait_for(what, probe, seconds=30.0):
    """Polls probe() until it is true; the limit only keeps a broken run from hanging."""
    deadline = time.monotonic() + seconds
    while True:
        Atspi.Accessible.clear_cache(pyatspi.Registry.getDesktop(0))
        while GLib.MainContext.default().iteration(False):
            pass
        found = probe()
        if found or time.monotonic() > deadline:
            return found or fail(f"no {what} within {seconds:.0f} s")
        time.sleep(0.05)


def find(node, role, name=None):
    return pyatspi.findDescendant(node, lambda n: n.getRole() == role and name in (None, n.name.strip()))


def game_window(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("game", lambda: next((a for a in desktop if a and a.get_process_id() == pid), None))
    return app, wait_for("window", lambda: app.childCount and app[0])


def focused_game(process, env):
    app, window = game_window(process.pid)
    xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True)
    xdotool("search", "--sync", "--onlyvisible", "--name", "^Тармелон$", "windowfocus", "--sync")
    return app, window, keyboard(env["DISPLAY"], xdotool)


def keyboard(name, xdotool):
    """xdotool, but its key, keydown and keyup pressing each key's keycode as a keyboard does, with no modifier but
    those held down: xdotool's own add the modifiers of the level they find the key at (F1 as Alt+F1 with
    xkb-data 2.48). xdotool still types text, with keys it maps for the letters the keymap lacks."""
    display = Xlib.display.Display(name)
    events = {"key": (X.KeyPress, X.KeyRelease), "keydown": (X.KeyPress,), "keyup": (X.KeyRelease,)}

    def send(command, *args):
        if command not in events:
            return xdotool(command, *args)
        for key in args[2:] if args[0] == "--delay" else args:
            code = display.keysym_to_keycode(XK.string_to_keysym({"ctrl": "Control_L"}.get(key, key)))
            for event in events[command] if code else fail(f"no key {key} on the keyboard"):
                xtest.fake_input(display, event, code)
            display.sync()
    return send


def press(node, name):
    action = wait_for(f"{name} button", lambda: find(node, pyatspi.ROLE_PUSH_BUTTON, name)).queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))


def read_board(table):
    """Cell values as the game keeps them: 0 empty, 1..9 red, 10..18 blue."""
    matches = [CELL.match(table.getChildAtIndex(i).name) for i in range(64)]
    if not all(matches):
        fail(f"cells named {[table.getChildAtIndex(i).name for i in range(64)]}")
    return [int(m["size"]) + (9 if m["colour"] == "синяя" else 0) if m["colour"] else 0 for m in matches]


def rank(board, a, b):
    """0 for a move that annihilates an equal pair of two colours, 1 for a merge of one colour whose result has an
    opposite partner, 2 for another merge, 3 for an absorption."""
    blue, size = lambda c: board[c] > 9, lambda c: board[c] - 9 * (board[c] > 9)
    if blue(a) != blue(b):
        return 0 if size(a) == size(b) else 3
    total = size(a) + size(b)
    result, result_blue = (total - 9, not blue(a)) if total > 9 else (total, blue(a))
    return 1 if any(board[c] and size(c) == result and blue(c) != result_blue for c in range(64) if c not in (a, b)) \
        else 2


def choose_move(board):
    """The best ranked move."""
    cells = [i for i in range(64) if board[i]]
    return min(((a, b) for a in cells for b in cells if a != b), key=lambda move: rank(board, *move))


def keys_to(here, there):
    (row, col), (to_row, to_col) = divmod(here, 8), divmod(there, 8)
    return ["Down" if to_row > row else "Up"] * abs(to_row - row) \
        + ["Right" if to_col > col else "Left"] * abs(to_col - col)


def win_by_keys(app, table, xdotool, hear=None, last_press=None):
    """Plays the dealt board to its end by arrow keys and Space, as a player would, up to the victory box, the
    counters agreeing with the cells; returns the number of moves. With hear(what, pattern), waiting for a screen
    reader to say it: "where am I" at the start, each cell reached and selected, and each move's news. With
    last_press(cell), that makes the last move's second press in place of Space."""
    having = lambda state: [i for i in range(64) if table.getChildAtIndex(i).getState().contains(state)]
    won = lambda: any(w and w.name.startswith("Победа!") for w in app)
    counters = [n for n in table.parent if n and n.name.startswith(COUNTERS)]
    spheres = lambda board: (sum(1 <= v <= 9 for v in board), sum(v > 9 for v in board))
    wait_for("focus on the top-left cell", lambda: having(pyatspi.STATE_FOCUSED) == [0])
    if hear:
        xdotool("key", "KP_Enter")  # Orca's "where am I"
        hear("where am I", re.escape(table.getChildAtIndex(0).name))
    hear = hear or (lambda what, pattern: None)
    here, moves, last = 0, 0, None
    while any(board := read_board(table)):
        if tuple(int(c.name.split(": ")[1]) for c in counters) != spheres(board):
            fail(f"counters say {[c.name for c in counters]}, the cells hold {spheres(board)}")
        if last:  # the move's news, worked out from the cells before and after it
            before, second = last
            stays = bool(board[second])
            appeared = sum(map(bool, board)) - sum(map(bool, before)) + 2 - stays
            hear("move news", ("" if stays else "Обе сферы исчезли. ")
                 + "Появилось сфер: %d. Красных %d, синих %d" % (appeared, *spheres(board)))
        first, second = choose_move(board)
        for cell in (first, second):
            name = CELL.match(table.getChildAtIndex(cell).name)["bare"]
            if keys_to(here, cell):
                xdotool("key", "--delay", "1", *keys_to(here, cell))
                wait_for(f"focus on cell {cell}", lambda: having(pyatspi.STATE_FOCUSED) == [cell])
                hear("cell", re.escape(name))
            here = cell
            # The last move: two spheres of one size and two colours, which leave nothing behind.
            if last_press and cell == second and sum(map(bool, board)) == 2 and not rank(board, first, second):
                last_press(cell)
            else:
                xdotool("key", "space")
            # The first press selects; the second combines them and drops the selection, unless the victory box opens.
            wait_for(f"move {moves} from {board}", lambda: having(pyatspi.STATE_SELECTED) == [first]
                     if cell == first else not having(pyatspi.STATE_SELECTED) or won())
            if cell == first:
                hear("selection", re.escape(name) + ", выбрана")
        moves, last = moves + 1, (board, second)
    wait_for("victory box", won)
    return moves


def orca(run, binary, lost, last="space", debug=None, desktop="x11"):
    """A game won by keys alone under Orca, started as from the menu, its last move made by `last` (space, enter, or
    a click): on an X server of its own under openbox, or (gnome or kwin, with run a desktops.Desktop) on GNOME's
    or KDE's compositor on Wayland, where Orca hears the keys from the compositor's keyboard monitor. At each step Orca says what the
    focus cell holds; each move's result and the counters (agreeing with the cells) are heard, so are the help, where
    am I, the victory box, the name box with its time and the place. What Orca never says is added to lost, and the
    game goes on."""
    home, locales, speechd, spoken = (os.path.join(run.folder, d) for d in ("home", "locale", "speechd", "spoken"))
    for folder in (home, locales, os.path.join(speechd, "modules")):
        os.makedirs(folder, exist_ok=True)
    # Its warnings aside, localedef's locale is checked by Orca speaking Russian.
    subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locales, "ru_RU.UTF-8")])
    Path(home, ".libao").write_text("default_driver=null\n")  # the default audio output blocks Orca for ever
    Path(speechd, "speechd.conf").write_text('AudioOutputMethod "libao"\nDefaultModule generic\n'
                                             'AddModule "generic" "sd_generic" "generic.conf"\n')
    # The synthesizer writes each utterance, takes its time to say it (4 ms a byte: a fast reader's pace) and
    # writes DONE after it; Orca's interrupt kills it before, and so cuts the utterance.
    Path(speechd, "say").write_text(f"""printf '%s\\n' "$1" >> {spoken}
ms=$(($(printf %s "$1" | wc -c) * 4))
sleep $((ms / 1000)).$(printf %03d $((ms % 1000)))
echo '{DONE}' >> {spoken}
""")
    Path(speechd, "modules", "generic.conf").write_text(
        f'GenericExecuteSynth "sh {speechd}/say \\\'$DATA\\\'"\n'
        'GenericLanguage "ru" "ru" "utf-8"\nAddVoice "ru" "MALE1" "ru"\n')
    russian = dict(LOCPATH=locales, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")
    import desktops  # pylint: disable=import-outside-toplevel
    if desktop == "gnome":
        # With XWayland, as a GNOME session has it: Orca 48 asks the X server for its modifier keys.
        _, shell = desktops.start_gnome(run, x11=True)
        x11 = wait_for("XWayland's display", lambda: shell("['DISPLAY', 'XAUTHORITY'].map(T.GLib.getenv)"))
        env = dict(run.env, DISPLAY=x11[0], XAUTHORITY=x11[1], **russian)
        # Before the game starts: a keyboard that comes later takes the keyboard focus from it a while.
        xdotool, _ = desktops.gnome_keyboard(shell)
    elif desktop == "kwin":  # without XWayland: Orca 51 does without
        desktops.start_kwin(run)
        env = dict(run.env, **russian)
        xdotool, _ = desktops.kwin_keyboard(run)
    else:
        env = environment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "XDG_CONFIG_HOME", "XDG_DATA_HOME", DISPLAY=run.xvfb(),
                          QT_QPA_PLATFORM="xcb", HOME=home, GSETTINGS_BACKEND="keyfile", **russian)
        window_manager(run, env, "openbox")
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # the game finds Orca as it would
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    with contextlib.suppress(FileNotFoundError):  # left by a game before
        os.remove(socket)
    run.start("speech-dispatcher", "-s", "-t", "0", "-C", speechd, "-S", socket, env=env)
    def said():
        """What the synthesizer said to its end, an utterance a line, rejoined where it cut an utterance after a
        sentence, CUT for one cut off (Orca's own debug file comes in blocks, long after); up to the utterance
        being said. speech-dispatcher 0.12.0 writes stray bytes after key echoes."""
        lines = Path(spoken).read_text(encoding="utf-8", errors="replace").split("\n")[:-1] \
            if os.path.exists(spoken) else []
        heard = []
        for line, after in zip(lines, lines[1:]):
            if line != DONE:
                heard.append(line if after == DONE else CUT)
        return "\n".join(heard).replace("\n ", " ")
    mark = [0]  # how much of it was heard so far
    facts = []  # what was heard that the braille display shows too, in order

    def hear(what, pattern):
        """Waits for Orca to say what matches, after what it was last heard saying (in the same utterance or a
        later one); its match, or None, counted lost, when Orca never says it."""
        found = lambda: re.compile(pattern).search(said(), mark[0])
        try:
            heard = wait_for(f"Orca saying {pattern!r} ({what})", found)
        except SystemExit as failed:
            lost.append(f"{what}: {failed.code}, after {said()[mark[0]:][-300:]!r}")
            print(lost[-1], file=sys.stderr)
            return None
        mark[0] = heard.end()
        if what in BRAILLE_FACTS:
            facts.append((what, pattern))
        return heard
    # Else Orca starts a speech-dispatcher of its own, with the default audio.
    wait_for("speech-dispatcher", lambda: os.path.exists(socket))
    # Orca's own account of the events it met, its braille lines among them; and beside it the speech output.
    log = debug or os.path.join(run.folder, "orca.debug")
    if debug:
        run.callback(lambda: os.path.exists(spoken) and shutil.copy(spoken, debug + ".spoken"))
    # Orca 51 has no option for a folder of its settings: its GSettings are kept in a file under HOME.
    settings = ["-u", os.path.join(home, "orca")] if "--user-prefs" in subprocess.run(
        ["orca", "--help"], capture_output=True, text=True, env=env).stdout else []
    screen_reader = run.start("orca", *settings, "--debug-file", log, env=env)
    def running(probe):
        """probe, failing at once once Orca has quit (as it does at its start beside another Orca of this user)."""
        def probed():
            if screen_reader.poll() is not None:
                fail(f"Orca quit with status {screen_reader.returncode} (beside another Orca of this user?)")
            return probe()
        return probed
    # Orca's start, its Python loaded on a busy machine, takes its time: the same patience for each sign of it.
    starting = 90
    if desktop != "x11":  # the name libatspi takes for Orca as it watches the compositor's keyboard monitor, only then
        bus = run.call
        owner = lambda: bus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                            GLib.Variant("(s)", ("org.gnome.Orca.KeyboardMonitor",)))
        watcher = wait_for("Orca watching the compositor's keyboard monitor", running(owner), starting)[0]
        if bus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "GetConnectionUnixProcessID", GLib.Variant("(s)", (watcher,)))[0] != screen_reader.pid:
            fail("the keyboard monitor's watcher is not Orca")
    mark[0] = len(wait_for("Orca", running(said), starting))
    # The table as the game makes it, but for its last place: a game won slowly on a busy machine still enters it.
    write_records(Path(run.folder, "tarmelon.dat"), [("Зарвел", 500 + 100 * n) for n in range(9)] + [("Зарвел", 60000)])
    run.game = run.start(binary, cwd=run.folder, env=env)
    if desktop == "gnome":
        app, window = game_window(run.game.pid)
        opened = wait_for("the game's window focused", lambda: (w := shell(desktops.WINDOW)) and w["focused"] and w)
        if opened["x11"]:
            fail("the game took XWayland, not Wayland")
    elif desktop == "kwin":
        app, window = game_window(run.game.pid)
    else:
        app, window, xdotool = focused_game(run.game, env)
    # A player's first key follows the window's name: a key the game gets before its window is active (Qt's Wayland
    # client takes the compositor's focus a moment later) has no shortcut.
    hear("window", "Тармелон")
    # Each panel is heard, from the title screen and from each other panel.
    rows, counts = r"1: Зарвел, 500\. 2: Зарвел, 600\. 3: ", "Красных [0-9]+, синих [0-9]+"
    for key, words in (("F1", "Справка"), ("ctrl+n", counts), ("F1", "Справка"), ("ctrl+h", rows),
                       ("ctrl+h", rows), ("ctrl+n", counts), ("ctrl+h", rows), ("ctrl+n", counts)):
        # As a player types: Ctrl held down and echoed first, which xdotool's
        # chord would echo after the panel, cutting it off.
        if key.startswith("ctrl+"):
            xdotool("keydown", "ctrl")
            hear("key echo", "control")
        xdotool("key", key.removeprefix("ctrl+"))
        xdotool("keyup", "ctrl")
        heard = hear("panel", words)
        if key == "ctrl+n" and heard:  # this game's counts, as the counters show them
            shown = [n.name.split(": ")[1] for n in pyatspi.findAllDescendants(
                window, lambda n: n.name.startswith(COUNTERS))]
            if re.findall("[0-9]+", heard[0]) != shown:
                fail(f"Orca said {heard[0]!r} of counters showing {shown}")
    table = wait_for("board table", lambda: find(window, pyatspi.ROLE_TABLE))
    # The cells, the records table and the help panel stay the objects they are, a game and a win later.
    kept = lambda: [o.path for o in (table, *table, find(window, pyatspi.ROLE_TABLE, "Рекорды"),
                                     find(window, pyatspi.ROLE_PANEL, "Справка"))]
    objects = kept()
    def click(cell):
        extents = table.getChildAtIndex(cell).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2))
        xdotool("click", "1")
    last_press = {"space": None, "enter": lambda cell: xdotool("key", "Return"), "click": click}[last]
    moves = win_by_keys(app, table, xdotool, hear, last_press)
    # The victory box: Enter on its ОК; then the name box with the time. Meanwhile another game saves the same name
    # (as stored: '?' for what Windows-1251 lacks) and time at place 3: the name typed goes below it.
    hear("victory box", "Победа!")
    hear("victory box", "Все сферы удалены")
    xdotool("key", "Return")
    name_box = wait_for("name box", lambda: next((w for w in app if w and w.name.startswith("Поздравляем!")), None))
    time_taken = name_box_time(name_box)
    # The title is no part of Orca's braille line for the name field: only the box's own reading flashes it, and
    # that is dropped once the player types, as here at once. The field's line shows the time.
    hear("name box title", "Поздравляем! Вы попали в таблицу рекордов")
    hear("name box", f"Время игры, секунд: {time_taken}")
    at_name_box = mark[0]
    write_records(Path(run.folder, "tarmelon.dat"),
                  [("Зарвел", 1), ("Зарвел", 2), ("Klava?", time_taken)] + [("Зарвел", 5000 + n) for n in range(7)])
    xdotool("type", "Klava✓" if desktop == "x11" else "Klava")
    # Orca's "say word" with the caret after the last letter: Qt's text code once spun for ever on the word there.
    xdotool("key", "KP_Begin")
    hear("say word", "Klava")
    xdotool("key", "Return")
    hear("records place", f"Ваше место 4: Klava\\S*, {time_taken}")
    lines = said().splitlines()
    # Each fact heard is on the braille display too, in the same order; Orca, ended, has written out its log.
    Run.stop(screen_reader)
    shown = re.findall(r"BRAILLE LINE:  '(.*)'$", Path(log).read_text(encoding="utf-8", errors="replace"), re.M)
    at, kinds = 0, {}
    for what, pattern in facts:
        found = next((i for i in range(at, len(shown)) if re.search(pattern, shown[i])), None)
        if found is None:
            lost.append(f"braille {what}: no line showing {pattern!r} after {shown[at] if shown else None!r}")
            print(lost[-1], file=sys.stderr)
        at = at if found is None else found
        kinds[what] = [a + b for a, b in zip(kinds.get(what, [0, 0]), [found is not None, 1])]
    print("on the braille display, of the facts heard:",
          ", ".join(f"{what} {shown_}/{heard}" for what, (shown_, heard) in kinds.items()), file=sys.stderr)
    if kept() != objects:
        fail("the board's cells, the records table or the help panel were made anew")
    if "1: Зарвел" in said()[at_name_box:]:
        fail(f"the table as it was before the win read out: {said()[at_name_box:]}")
    wrong = [line for line in lines if re.search("пусто, выбрана|не выделено|not selected", line)]
    if wrong:
        fail(f"Orca said {len(wrong)} wrong words: {wrong[:5]}")
    print(f"won under Orca in {moves} moves; Orca said:", *lines, sep="\n")


def wayland(run, binary, entry):
    """No display, or one named that cannot be reached: one line, status 1, no abort, but --help and --version
    answer. The menu entry's Exec line on a headless weston with a scratch HOME, given Qt's options and unknown
    ones, notes the unknown, deals a board, opens the records and ends through the exit question with status 0,
    its tarmelon.dat in ~/.local/share/tarmelon/ and nowhere else."""
    env = environment("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")
    for args, named, status, says in ((["--help"], {}, 0, "--data-folder"), (["--version"], {}, 0, "tarmelon"),
                                      ([], {}, 1, "DISPLAY"), ([], {"DISPLAY": ":987"}, 1, ":987"),
                                      ([], {"WAYLAND_DISPLAY": "gone", "QT_QPA_PLATFORM": "wayland"}, 1, "gone")):
        out = subprocess.run([binary, *args], env=dict(env, **named), capture_output=True, text=True)
        if out.returncode != status or says not in out.stdout + out.stderr or (status and out.stderr.count("\n") != 1):
            fail(f"{args} with {named or 'no display'}: status {out.returncode}, said {out.stdout + out.stderr!r}")
    runtime, home, start = (tempfile.mkdtemp(dir=run.folder) for _ in range(3))  # each 0700
    env = environment("DISPLAY", "XDG_DATA_HOME", XDG_RUNTIME_DIR=runtime, HOME=home, QT_QPA_PLATFORM="wayland",
                      WAYLAND_DISPLAY="wayland-tarmelon", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                      PATH=os.path.dirname(binary) + os.pathsep + os.environ["PATH"], LSAN_OPTIONS=NO_LEAK_CHECK)
    run.start("weston", "--backend=headless-backend.so", "--socket=wayland-tarmelon", "--idle-time=0", "--no-config",
              env=env)
    wait_for("Wayland compositor", lambda: os.path.exists(os.path.join(runtime, "wayland-tarmelon")))
    game = run.start(*exec_line(entry), "-style", "Fusion", "-reverse", "--no-such-option", "stray", cwd=start,
                     env=env, stderr=subprocess.PIPE, text=True)
    app, window = game_window(game.pid)
    press(window, "Игра")
    table = wait_for("board", lambda: find(window, pyatspi.ROLE_TABLE))
    wait_for("dealt board", lambda: sum(map(bool, read_board(table))) == 24)
    press(window, "Рекорды")
    records = os.path.join(home, ".local", "share", "tarmelon", "tarmelon.dat")
    wait_for("records file", lambda: os.path.exists(records))
    # The exit question is modal: its button's action answers only once it closes; the call is let go after a second.
    Atspi.set_timeout(1000, 1000)
    with contextlib.suppress(GLib.GError):
        press(window, "Выход")
    press(app, "Да")
    noted = game.communicate(timeout=60)[1]
    written = [os.path.join(d, f) for d, _, files in os.walk(run.folder) for f in files if f == "tarmelon.dat"]
    if game.returncode != 0 or not re.search(": no-such-option, stray$", noted, re.MULTILINE) or written != [records]:
        fail(f"status {game.returncode}, said {noted!r}; tarmelon.dat written as {written}, not only as {records}")
    print("no display: one line, status 1; on Wayland: unknown options noted, dealt, records kept, ended with status 0")


def scratch_desktop(binary):
    """A scratch user of a desktop, its menu entry and icon installed from this source tree (desktops.Desktop)."""
    import desktops  # pylint: disable=import-outside-toplevel
    return desktops.Desktop(binary, Path(__file__).resolve().parent.parent)


def name_box_time(name_box):
    """The game's time, as the name box's label tells it."""
    label = wait_for("the name box's label", lambda: find(name_box, pyatspi.ROLE_LABEL))
    return int(re.fullmatch(r"Введите свое имя\. Время игры, секунд: (\d+)", label.name)[1])


def write_records(path, records):
    """Ten places (name, time) as the records file keeps them."""
    Path(path).write_bytes(
        b"".join(len(name).to_bytes(2, "little") + name.encode("cp1251").ljust(126, b"\0") for name, _ in records)
        + b"".join(score.to_bytes(2, "little").ljust(128, b"\0") for _, score in records))


def read_records(path):
    """The records file's ten places as (name, time), the names as Windows-1251 stores them."""
    data = Path(path).read_bytes() if os.path.exists(path) else b""
    if len(data) != 2560:
        return []
    name = lambda i: data[i * 128 + 2:i * 128 + 2 + int.from_bytes(data[i * 128:i * 128 + 2], "little")]
    return [(name(i).decode("cp1251"), int.from_bytes(data[1280 + i * 128:1282 + i * 128], "little")) for i in range(10)]


def hold_through_the_win(app, window, xdotool, hold, seconds, records, new_game=None):
    """A game won by keys, its last move made by Enter held down for `seconds` (hold(key, seconds) holds it as a
    keyboard does, its repeats the display's or the toolkit's own), answers neither box: the victory box stays;
    Enter pressed afresh and held as long answers it, and the name box after it stays; the name then typed, a letter
    of it held and repeating, is stored with the game's time, and nothing else. A box answered by a repeat stores
    the name box's "имя" instead. A new game by Ctrl+N, or by new_game()."""
    if new_game:
        new_game()
    else:
        xdotool("keydown", "ctrl")
        xdotool("key", "n")
        xdotool("keyup", "ctrl")
    table = wait_for("board table", lambda: find(window, pyatspi.ROLE_TABLE))
    wait_for("a board dealt", lambda: sum(map(bool, read_board(table))) == 24)
    won = lambda: any(w and w.name.startswith("Победа!") for w in app)

    def last_press(cell):
        hold("Return", seconds)
        wait_for(f"the victory box still open after Enter held {seconds} s through the last move", won)
    win_by_keys(app, table, xdotool, last_press=last_press)
    defaults = lambda: [place for place in read_records(records) if place[0] != "Зарвел"]
    hold("Return", seconds)
    name_box = wait_for("name box", lambda: defaults() or next(
        (w for w in app if w and w.name.startswith("Поздравляем!")), None))
    if defaults():
        fail(f"Enter held {seconds} s at the victory box answered the name box too: stored {defaults()}")
    time_taken = name_box_time(name_box)
    # A letter pressed in the box repeats as it is held.
    xdotool("type", "An")
    hold("n", 1.5)
    xdotool("key", "Return")
    stored = wait_for("a name stored", defaults)
    if len(stored) != 1 or not re.fullmatch("Annn+", stored[0][0]) or stored[0][1] != time_taken:
        fail(f"Enter held {seconds} s through the last move and at the victory box, then n held in the name box: "
             f"stored {stored}, not Annn… with {time_taken} s")


def held(binary):
    """Enter held through the last move and at the victory box (TARMELON_HOLD seconds, 2 unless set; several, each a
    game), on an X server of its own with its own autorepeat, under openbox and with no window manager."""
    for manager in ("openbox", None):
        for seconds in map(float, os.environ.get("TARMELON_HOLD", "2").split()):
            with Run() as run:
                env = environment(DISPLAY=run.xvfb(), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
                if manager:
                    window_manager(run, env, manager)
                run.game = run.start(binary, cwd=run.folder, env=env)
                app, window, xdotool = focused_game(run.game, env)

                def hold(key, how_long):
                    xdotool("keydown", key)
                    time.sleep(how_long)
                    xdotool("keyup", key)
                hold_through_the_win(app, window, xdotool, hold, seconds, os.path.join(run.folder, "tarmelon.dat"))
                print(f"X11, {manager or 'no window manager'}: Enter held {seconds} s answered no box")


def orca_games(binary, desktop="x11"):
    """TARMELON_ORCA_GAMES games under Orca (1 unless set), each from the start, the last move of each by Space,
    Enter and a click in turn (on Wayland, Enter for the click): every word of every box, move and selection must reach
    the speech output. A lost word fails, with no second chance, after the last game."""
    # libatspi tells its version only from 2.52 on; the older ones want the X server for Orca's keys
    atspi = tuple(Atspi.get_version()) if hasattr(Atspi, "get_version") else (0, 0, 0)
    if desktop != "x11" and atspi < (2, 55, 90):
        print("Skipped for want of libatspi 2.56 (Debian 13): Orca hears keys from the compositor through it")
        sys.exit(77)
    version = re.search(r"(\d+)\.\d+", subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout)
    if desktop == "kwin" and (int(version[1]) < 49 or not ctypes.util.find_library("ei")):
        print("Skipped for want of Orca 49 (Debian testing), which needs no X server where KWin runs without one, "
              "and libei, which presses keys through KWin")
        sys.exit(77)
    games, lost, tally = int(os.environ.get("TARMELON_ORCA_GAMES", "1")), [], {}
    for game in range(1, games + 1):
        lost_before = len(lost)
        with scratch_desktop(binary) if desktop != "x11" else Run() as run:
            try:
                # Orca's account of each of several games apart: FILE.1, FILE.2 ...
                debug = os.environ.get("TARMELON_ORCA_DEBUG")
                # A Wayland client tells its cells' places within its window only, so no click can find them there.
                last = ("space", "enter", "click" if desktop == "x11" else "enter")[(game - 1) % 3]
                orca(run, binary, lost, last, debug and (f"{debug}.{game}" if games > 1 else debug), desktop)
            except (SystemExit, Exception) as failed:  # pylint: disable=broad-exception-caught
                ended = run.game.poll() if hasattr(run, "game") else None
                lost.append(f"game: {getattr(failed, 'code', repr(failed))}"
                            + (f"; the game had ended with status {ended}" if ended is not None else ""))
                print(lost[-1], file=sys.stderr)
        for word in lost[lost_before:]:
            tally[word.split(":")[0]] = tally.get(word.split(":")[0], 0) + 1
        print(f"game {game} of {games} (last move by {last}): "
              f"{len(lost) - lost_before} lost; so far {tally or 'none lost'}",
              file=sys.stderr)
    if lost:
        fail(f"{len(lost)} words lost in {games} games, {tally}: {lost[:3]}")


if __name__ == "__main__":
    private_session()
    if sys.argv[1] in ("orca", "orca-gnome", "orca-kwin"):
        orca_games(os.path.abspath(sys.argv[2]), sys.argv[1].removeprefix("orca-") if "-" in sys.argv[1] else "x11")
    elif sys.argv[1] == "held":
        held(os.path.abspath(sys.argv[2]))
    else:
        with Run() as run:
            wayland(run, os.path.abspath(sys.argv[2]), *sys.argv[3:])
