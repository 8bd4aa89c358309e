#!/usr/bin/env python3
"""Alt+S in a real terminal: two channels entered in the grid are saved as
UNTITLED.RPD in the start directory, byte for byte; a second save after a
change replaces the file; a file that cannot be written is reported."""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HEADER = "PC Programmer Data For Radio"


def expected_file(channels):
    """The file of a new VHF set with the given {index: (rx, tx)} channels."""
    entries = ["10", "00", "00", "00", "01", "01", "01", "00", "00", "00", "06"] + ["00"] * 5
    for k in range(99):
        rx, tx = channels.get(k, ("___.____", "___.____"))
        flags = 0x10  # scan membership, as a new set has it
        if rx != "___.____":
            flags |= 0x80
        if tx != "___.____":
            flags |= 0x40
        entries += ["%02X" % flags, "00", "00", rx[1:3], rx[4:6], rx[6] + tx[1], tx[2] + tx[4], tx[5:7]]
    entries.append("00")  # the spare record's flags close the file
    assert len(entries) == 809
    text = HEADER + "\r\n"
    for k, e in enumerate(entries):
        text += e + " "
        if (k + 1) % 16 == 0 and k + 1 < len(entries):
            text += "\r\n"
    return text.encode("ascii")


class Terminal:
    def __init__(self, program, cwd, home):
        self.socket = "kbsave-%d" % os.getpid()
        self.tmux = ["tmux", "-L", self.socket]
        env = "TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=%s" % home
        subprocess.run(self.tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                                    "-s", "t", "-c", str(cwd),
                                    "env %s %s --sound none" % (env, program)], check=True)

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "t"], check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        for k in keys:
            subprocess.run(self.tmux + ["send-keys", "-t", "t", k], check=True)
            time.sleep(0.05)

    def text(self, s):
        subprocess.run(self.tmux + ["send-keys", "-t", "t", "-l", s], check=True)
        time.sleep(0.05)

    def wait_for(self, what, present=True, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if (what in self.screen()) == present:
                return
            time.sleep(0.05)
        raise AssertionError("%r %s the screen:\n%s" % (what, "never on" if present else "still on",
                                                         self.screen()))

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def wait_file(path, want, timeout=10):
    end = time.time() + timeout
    got = None
    while time.time() < end:
        got = path.read_bytes() if path.is_file() else None
        if got == want:
            return
        time.sleep(0.05)
    raise AssertionError("%s holds %r,\nexpected %r" % (path, got and got[:200], want[:200]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    args = ap.parse_args()
    program = pathlib.Path(args.build).resolve() / "kb300prog"
    if not shutil.which("tmux"):
        print("tmux is not installed", file=sys.stderr)
        return 1
    start = pathlib.Path(tempfile.mkdtemp(prefix="kbsave-"))
    (start / "home").mkdir()
    term = Terminal(program, start, start / "home")
    try:
        term.wait_for("Press any key to continue...")
        term.keys("Space")
        term.wait_for("Select Frequency Band")
        term.keys("Enter")
        term.wait_for("Select Frequency Band", present=False)
        term.wait_for("[ C:\\UNTITLED.RPD ]")

        # Channel 1: receive only. Channel 2: receive, and the same transmit frequency.
        term.text("1500250")
        term.keys("Enter", "Down", "BTab")
        term.text("1515000")
        term.keys("Enter", "Tab", "Enter")
        term.wait_for("151.5000MHz         NO        151.5000MHz")
        term.keys("M-s")
        target = start / "UNTITLED.RPD"
        channels = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
        wait_file(target, expected_file(channels))
        assert len(target.read_bytes()) == 2557
        assert "System Error" not in term.screen()

        # A change and a second save replace the file, and nothing else is left beside it.
        term.keys("Down", "Tab")
        term.text("1520000")
        term.keys("Enter")
        term.wait_for("152.0000MHz")
        term.keys("M-s")
        channels[2] = ("152.0000", "___.____")
        wait_file(target, expected_file(channels))
        assert sorted(p.name for p in start.iterdir()) == ["UNTITLED.RPD", "home"], list(start.iterdir())

        # A name that cannot be written: the message, and the grid again after a key.
        target.unlink()
        target.mkdir()
        term.keys("M-s")
        term.wait_for(" Unable to save the current file. ")
        assert "System Error" in term.screen()
        term.keys("Space")
        term.wait_for("System Error", present=False)
        term.wait_for("F7 Up Load")
        assert target.is_dir() and not any(target.iterdir())
    finally:
        term.close()
        shutil.rmtree(start, ignore_errors=True)
    print("test_save: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
