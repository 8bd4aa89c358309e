"""End-to-end test helpers: the built kb300prog in a real terminal (tmux).

Each Session runs the program in a new detached tmux server of its own
(``tmux -L <unique socket>``), at 80 x 25 by default, with TERM=tmux-256color
and LANG=C.UTF-8 inside, in a fresh temporary working directory. When the
pane is exactly 80 x 25 the program's screen starts at its top-left corner,
so the program's coordinates are the pane's. Coordinates here are the
program's: column and row from 1.

A test script::

    import tmuxlib
    from tmuxlib import Session

    def test_leave(build):
        with Session(build) as s:
            s.wait_text("KB300V/KB300U  PROGRAMMER", col=28, row=10)
            assert s.colours(28, 10) == (0, 7)       # PC black on gray
            s.send("Up")                             # tmux key names
            s.wait_text(" Select Frequency Band ", col=31, row=7)
            s.send("Escape", "M-x")
            s.wait_text(" WARNING MESSAGE ")
            s.send("q")
            assert s.wait_exit() == 0

    if __name__ == "__main__":
        tmuxlib.main()   # runs every test_* function; --build DIR

ctest runs each test_* function on its own, side by side with the others, as
``python3 script --build BUILD_DIR --test NAME``; without --test a script
runs all of its tests, and ``-k TEXT`` only those whose names contain TEXT.

Keys: ``send()`` takes tmux key names ("Up", "Enter", "Escape", "F1", "M-x",
"C-Left", "BSpace", "Home", "NPage", ...); ``type()`` sends text literally.
Waiting: ``wait_text()``, ``wait_gone()`` and ``wait_until()`` poll the pane
(every 20 ms) up to a timeout and fail with the screen in the message; no
test should sleep for a fixed time to let the program catch up.
Colours: ``cell(col, row)`` parses ``capture-pane -e`` into a Cell with the
character, the terminal colours (0-255, None for the terminal's default) and
attributes ("bold", "blink", "reverse", ...); ``colours(col, row)`` gives the
PC colour numbers (0 black, 1 blue, ..., 7 gray, 15 white) of foreground and
background, as the program's attributes have them. In display variant "3"
cells have no colours: ``look(s, col, row)`` gives their attributes.
Terminal state: ``Session(build, wrap=True)`` runs the program from a shell
script that records ``stty -g`` before and after, and the program's exit
status, then waits for Enter before it ends, so that ``terminal_state()``
can look at the restored terminal; ``wrapped_result()`` gives the records.
Ending: ``wait_exit()`` gives the exit status (or -signal) once the pane's
process has ended; leaving the ``with`` block always kills the tmux server.
"""

import argparse
import atexit
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import uuid
from typing import Callable, NamedTuple, Optional

POLL_S = 0.02

# No test reads the machine's settings files: the program started by any test
# looks for the user's and the system's in an empty directory of this run's.
_SETTINGS_DIR = tempfile.mkdtemp(prefix="kb-e2e-settings-")
os.chmod(_SETTINGS_DIR, 0o755)  # so that a test's other user finds no file there either
atexit.register(shutil.rmtree, _SETTINGS_DIR, True)
os.environ["XDG_CONFIG_HOME"] = os.path.join(_SETTINGS_DIR, "config")
os.environ["KB300_SYSTEM_CONFIG"] = os.path.join(_SETTINGS_DIR, "etc", "kb300prog", "config")

# PC colour number (0-7) by terminal colour number (0-7), and back.
_PC_BY_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
_ANSI_BY_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_colour(terminal_colour):
    """The PC colour (0-15) that a terminal colour number (0-15) shows."""
    if terminal_colour is None or not 0 <= terminal_colour < 16:
        return None
    return _PC_BY_ANSI[terminal_colour & 7] + (terminal_colour & 8)


def terminal_colour(pc):
    """The terminal colour number (0-15) of a PC colour (0-15)."""
    return _ANSI_BY_PC[pc & 7] + (pc & 8)


class Cell(NamedTuple):
    char: str
    fg: Optional[object]  # 0-255, an (r, g, b) tuple, or None: default
    bg: Optional[object]
    attrs: frozenset  # "bold", "dim", "italic", "underline", "blink", "reverse", ...


_SGR_ATTRS = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink",
              7: "reverse", 8: "hidden", 9: "strikethrough"}
_SGR_OFF = {22: ("bold", "dim"), 23: ("italic",), 24: ("underline",),
            25: ("blink",), 27: ("reverse",), 28: ("hidden",),
            29: ("strikethrough",)}
_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z]|.)")


class _Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None
        self.bg = None
        self.attrs = set()

    def apply(self, params: str):
        parts = [p for p in params.replace(":", ";").split(";")] if params else ["0"]
        nums = [int(p) if p.isdigit() else 0 for p in parts]
        i = 0
        while i < len(nums):
            n = nums[i]
            if n == 0:
                self.reset()
            elif n in _SGR_ATTRS:
                self.attrs.add(_SGR_ATTRS[n])
            elif n in _SGR_OFF:
                self.attrs.difference_update(_SGR_OFF[n])
            elif 30 <= n <= 37:
                self.fg = n - 30
            elif 40 <= n <= 47:
                self.bg = n - 40
            elif 90 <= n <= 97:
                self.fg = n - 90 + 8
            elif 100 <= n <= 107:
                self.bg = n - 100 + 8
            elif n == 39:
                self.fg = None
            elif n == 49:
                self.bg = None
            elif n in (38, 48) and i + 1 < len(nums):
                if nums[i + 1] == 5 and i + 2 < len(nums):
                    colour = nums[i + 2]
                    i += 2
                elif nums[i + 1] == 2 and i + 4 < len(nums):
                    colour = tuple(nums[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                    i += 1
                if n == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1


def parse_capture(text: str, cols: int, rows: int):
    """Rows of Cells from ``capture-pane -p -e -N`` output.

    The pen carries over from one line to the next, as tmux writes it."""
    pen = _Pen()
    grid = []
    lines = text.split("\n")
    for r in range(rows):
        line = lines[r] if r < len(lines) else ""
        cells = []
        pos = 0
        while pos < len(line):
            ch = line[pos]
            if ch == "\x1b":
                m = _ESCAPE.match(line, pos)
                if not m:
                    pos += 1
                    continue
                seq = m.group(0)
                if seq.startswith("\x1b[") and seq.endswith("m"):
                    pen.apply(seq[2:-1])
                pos = m.end()
                continue
            cells.append(Cell(ch, pen.fg, pen.bg, frozenset(pen.attrs)))
            pos += 1
        while len(cells) < cols:
            cells.append(Cell(" ", pen.fg, pen.bg, frozenset(pen.attrs)))
        grid.append(cells[:cols])
    return grid


_WRAPPER = r"""#!/bin/sh
# Runs the program as a user's shell would, recording the terminal's modes
# before and after it and its exit status (no core files from fatal signals).
ulimit -c 0 2>/dev/null
stty -g > .kb-tty-before
echo "kb-e2e: the shell's screen"
"$@"
echo $? > .kb-status
stty -g > .kb-tty-after
echo "kb-e2e: after the program"
read answer
"""


class Session:
    """The program running in a tmux pane of its own."""

    def __init__(self, build: str, args=(), *, cols: int = 80, rows: int = 25,
                 env: Optional[dict] = None, cwd: Optional[str] = None,
                 command: Optional[list] = None, term: str = "tmux-256color",
                 wrap: bool = False):
        """build: the build directory holding kb300prog. args: its arguments.
        env: extra environment variables for the program. cwd: its working
        directory (default: a new temporary directory, removed at the end).
        command: run this instead of the program. wrap: run it from the
        recording shell script (see wrapped_result)."""
        self.program = os.path.join(os.path.abspath(build), "kb300prog")
        if command is None and not os.access(self.program, os.X_OK):
            raise FileNotFoundError(f"{self.program} is not built")
        self.cols, self.rows = cols, rows
        self.socket = f"kb-e2e-{os.getpid()}-{uuid.uuid4().hex[:8]}"
        self._own_dir = cwd is None
        self.cwd = cwd or tempfile.mkdtemp(prefix="kb-e2e-")
        self._conf = os.path.join(tempfile.mkdtemp(prefix="kb-e2e-tmux-"), "tmux.conf")
        with open(self._conf, "w") as f:
            f.write(f'set -g default-terminal "{term}"\n'
                    "set -g status off\n"
                    "set -g remain-on-exit on\n"
                    "set -g history-limit 0\n"
                    "set -g escape-time 0\n")
        cmd = list(command) if command is not None else [self.program, *args]
        if wrap:
            script = os.path.join(self.cwd, ".kb-run.sh")
            with open(script, "w") as f:
                f.write(_WRAPPER)
            cmd = ["sh", script, *cmd]
        self.env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", **(env or {})}
        self.wrapped = wrap
        self._started = False
        self._start(cmd)

    # -- tmux ------------------------------------------------------------
    def tmux(self, *args: str, check: bool = True) -> str:
        """Runs a tmux command on this session's server; returns its output."""
        host_env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        host_env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        r = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", self._conf, *args],
                           capture_output=True, text=True, encoding="utf-8",
                           errors="replace", env=host_env)
        if check and r.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def _start(self, cmd):
        env_args = []
        for k, v in self.env.items():
            env_args += ["-e", f"{k}={v}"]
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.cols), "-y", str(self.rows),
                  "-c", self.cwd, *env_args, "exec " + shlex.join(cmd))
        self._started = True

    def info(self, fmt: str) -> str:
        """A tmux format of the pane, e.g. "#{cursor_x}"."""
        return self.tmux("display-message", "-p", "-t", "e2e", fmt).rstrip("\n")

    # -- keys ------------------------------------------------------------
    def send(self, *keys: str):
        """Sends tmux key names: "Up", "Enter", "Escape", "F7", "M-x", "C-Home"."""
        self.tmux("send-keys", "-t", "e2e", *keys)

    def type(self, text: str):
        """Types text literally."""
        self.tmux("send-keys", "-t", "e2e", "-l", "--", text)

    # -- screen ----------------------------------------------------------
    def screen(self) -> list:
        """The pane as a list of lines (rows), each exactly as wide as the pane."""
        out = self.tmux("capture-pane", "-p", "-N", "-t", "e2e")
        lines = out.split("\n")[: self.rows]
        lines += [""] * (self.rows - len(lines))
        return [line.ljust(self.cols)[: self.cols] for line in lines]

    def screen_text(self) -> str:
        return "\n".join(self.screen())

    def text_at(self, col: int, row: int, length: int) -> str:
        return self.screen()[row - 1][col - 1: col - 1 + length]

    def cells(self) -> list:
        """The pane as rows of Cells (index [row - 1][col - 1])."""
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e")
        return parse_capture(out, self.cols, self.rows)

    def cell(self, col: int, row: int) -> Cell:
        return self.cells()[row - 1][col - 1]

    def colours(self, col: int, row: int):
        """(foreground, background) of a cell as PC colour numbers 0-15."""
        c = self.cell(col, row)
        return pc_colour(c.fg), pc_colour(c.bg)

    def cursor(self):
        """(col, row, visible) of the pane's cursor."""
        x, y, flag = self.info("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x) + 1, int(y) + 1, flag == "1"

    # -- waiting ---------------------------------------------------------
    def wait_until(self, predicate: Callable[[], bool], timeout: float = 5.0, what: str = ""):
        """Polls predicate until it is true; fails after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}\n"
                                     f"screen:\n{self.screen_text()}")
            time.sleep(POLL_S)

    def find_text(self, text: str, col: Optional[int] = None, row: Optional[int] = None):
        """(col, row) where text is on the screen, or None. col and row,
        when given, pin it down."""
        lines = self.screen()
        rows = [row] if row else range(1, len(lines) + 1)
        for r in rows:
            line = lines[r - 1]
            if col:
                if line[col - 1: col - 1 + len(text)] == text:
                    return col, r
            else:
                at = line.find(text)
                if at >= 0:
                    return at + 1, r
        return None

    def wait_text(self, text: str, col: Optional[int] = None, row: Optional[int] = None,
                  timeout: float = 5.0):
        """Waits until text appears (at col, row when given); returns (col, row)."""
        found = []

        def seen():
            at = self.find_text(text, col, row)
            if at:
                found.append(at)
            return bool(at)

        where = f" at column {col}" if col else ""
        where += f" row {row}" if row else ""
        self.wait_until(seen, timeout, f"{text!r}{where}")
        return found[-1]

    def wait_gone(self, text: str, col: Optional[int] = None, row: Optional[int] = None,
                  timeout: float = 5.0):
        """Waits until text is no longer on the screen (at col, row when given)."""
        self.wait_until(lambda: self.find_text(text, col, row) is None, timeout,
                        f"{text!r} to go")

    # -- size ------------------------------------------------------------
    def resize(self, cols: int, rows: int):
        self.tmux("resize-window", "-t", "e2e", "-x", str(cols), "-y", str(rows))
        self.cols, self.rows = cols, rows

    # -- the process -----------------------------------------------------
    def pane_pid(self) -> int:
        return int(self.info("#{pane_pid}"))

    def program_pid(self, timeout: float = 5.0) -> int:
        """The program's process id (the child of the wrapper script, if any)."""
        pid = self.pane_pid()
        if not self.wrapped:
            return pid
        found = []

        def child():
            for c in _children(pid):
                try:
                    exe = os.readlink(f"/proc/{c}/exe")
                except OSError:
                    continue
                if os.path.realpath(exe) == os.path.realpath(self.program):
                    found.append(c)
                    return True
            return False

        self.wait_until(child, timeout, "the program's process")
        return found[0]

    def bytes_read(self) -> int:
        """The bytes the program has read so far (its keys among them): a key
        has reached it once this has grown after sending."""
        with open(f"/proc/{self.program_pid()}/io") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("rchar:"))

    def alive(self) -> bool:
        return self.info("#{pane_dead}") != "1"

    def wait_exit(self, timeout: float = 5.0) -> int:
        """Waits until the pane's process has ended; its exit status, or
        -N when signal N ended it."""
        self.wait_until(lambda: not self.alive(), timeout, "the process to end")
        status, signal = self.info("#{pane_dead_status}|#{pane_dead_signal}").split("|")
        return int(status) if status else -int(signal or 0)

    def terminal_state(self) -> dict:
        """What the pane's terminal is set to: alternate screen, cursor shown,
        keypad modes."""
        v = self.info("#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}")
        alt, cur, kp, kpc = v.split()
        return {"alternate_screen": alt == "1", "cursor_visible": cur == "1",
                "keypad": kp == "1", "keypad_cursor": kpc == "1"}

    def wrapped_result(self, timeout: float = 5.0) -> dict:
        """For wrap=True: waits for the program to end under the script and
        gives {"status", "tty_before", "tty_after"}; the script then waits for
        Enter (finish_wrapper) with the restored terminal still in place."""
        status_file = os.path.join(self.cwd, ".kb-status")
        self.wait_until(lambda: os.path.exists(os.path.join(self.cwd, ".kb-tty-after")),
                        timeout, "the program to end under the wrapper")
        self.wait_text("kb-e2e: after the program", timeout=timeout)

        def read(name):
            with open(os.path.join(self.cwd, name)) as f:
                return f.read().strip()

        return {"status": int(read(".kb-status")) if os.path.exists(status_file) else None,
                "tty_before": read(".kb-tty-before"), "tty_after": read(".kb-tty-after")}

    def finish_wrapper(self):
        self.send("Enter")

    def kill(self):
        if self._started:
            self.tmux("kill-server", check=False)
            self._started = False
        shutil.rmtree(os.path.dirname(self._conf), ignore_errors=True)
        if self._own_dir:
            shutil.rmtree(self.cwd, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False


def expect_colours(s: Session, col: int, row: int, fg: int, bg: int):
    """Waits until the cell shows PC colours fg on bg."""
    want = (fg, bg)
    s.wait_until(lambda: s.colours(col, row) == want, what="colours %r at (%d, %d), have %r"
                 % (want, col, row, s.colours(col, row)))


_SEEN_ATTRS = frozenset({"bold", "underline", "blink", "reverse"})


def look(s: Session, col: int, row: int):
    """A cell drawn in the terminal's own colours, as a monochrome adapter's
    looks are: the set of its attributes among bold, underline, blink and
    reverse; None when the cell has colours of its own."""
    c = s.cell(col, row)
    if c.fg is not None or c.bg is not None:
        return None
    return set(c.attrs & _SEEN_ATTRS)


def expect_look(s: Session, col: int, row: int, *attrs: str):
    """Waits until the cell shows in the terminal's own colours with exactly
    these attributes (none: normal text)."""
    want = set(attrs)
    s.wait_until(lambda: look(s, col, row) == want, what="look %r at (%d, %d), have %r"
                 % (want, col, row, look(s, col, row)))


def expect_cursor(s: Session, col: int, row: int, visible: bool = True):
    """Waits until the cursor stands at (col, row), shown or hidden."""
    s.wait_until(lambda: s.cursor() == (col, row, visible),
                 what="cursor at (%d, %d) %s, have %r"
                 % (col, row, "shown" if visible else "hidden", s.cursor()))


def start_vhf(s: Session):
    """Past the logo and the band window to the grid of a new VHF set."""
    s.wait_text("Press any key to continue...")
    s.send("Space")
    s.wait_text(" Select Frequency Band ", col=31, row=7)
    s.send("Enter")
    s.wait_gone(" Select Frequency Band ")
    s.wait_text("  Ch  1  ", col=4, row=6)


def enter_two_channels(s: Session):
    """Channel 1 receive only, channel 2 on 151.5000 both ways."""
    s.type("1500250")
    s.send("Enter", "Down", "BTab")
    s.type("1515000")
    s.send("Enter", "Tab", "Enter")
    s.wait_text("151.5000MHz         NO        151.5000MHz", row=8)


def staying_shell(command: str) -> list:
    """A pane's command: the shell command, then "status N", then a shell
    that stays until the session ends, so that the pane keeps what was
    written (a dead pane would print tmux's own notice into it)."""
    return ["sh", "-c", f"{command}; echo status $?; exec cat >/dev/null"]


def _children(pid: int) -> list:
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        pass
    kids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid:
                    kids.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return kids


def cpu_seconds(pid: int) -> float:
    """User plus system CPU time of a process, from /proc/PID/stat (clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_ns(pid: int) -> Optional[int]:
    """CPU time of a process in nanoseconds, from /proc/PID/schedstat, when
    the kernel keeps it."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def main(argv=None):
    """Runs the test_* functions of the calling script, each with the build
    directory. Prints one line per test and "N passed, N failed"; exits 1 when
    any failed."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory holding kb300prog")
    parser.add_argument("-k", default="", help="run only tests whose names contain this")
    parser.add_argument("--test", help="run only the test of this name")
    opts = parser.parse_args(argv)
    if shutil.which("tmux") is None:
        print("tmux is not installed (apt-get install tmux)")
        sys.exit(1)
    module = sys.modules["__main__"]
    tests = [(name, fn) for name, fn in vars(module).items()
             if name.startswith("test_") and callable(fn) and opts.k in name
             and opts.test in (None, name)]
    if opts.test and not tests:
        print(f"no test {opts.test} in {module.__file__}")
        sys.exit(1)
    passed = failed = 0
    for name, fn in tests:
        start = time.monotonic()
        try:
            fn(opts.build)
        except Exception:  # noqa: BLE001 - every failure is reported
            failed += 1
            print(f"FAIL {name} ({time.monotonic() - start:.2f} s)")
            traceback.print_exc()
        else:
            passed += 1
            print(f"ok   {name} ({time.monotonic() - start:.2f} s)")
        sys.stdout.flush()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed or not tests else 0)
