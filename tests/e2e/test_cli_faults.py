#!/usr/bin/env python3
"""The command line against files and names made to break it, end to end: a
memory file that is not one, is replaced or held while a radio runs, or
cannot be written back; an output (the printer and standard output too)
that is an input; programming files with malformed entries; text holding
terminal or bidirectional controls; standard output that is full or a
terminal, names the system refuses, rows of the wrong width; and ending
signals while the program waits for lp, also in tmux during File -> Print
all."""

import os
import pathlib
import pty
import shutil
import signal
import subprocess
import tempfile
import time

import tmuxlib
from expected_image import vhf_file_bytes
from port_tree import PortTree
from tmuxlib import Session, start_vhf

HEADER = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
GOOD_ROW = "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n"
SET = vhf_file_bytes({0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")})
TIMEOUT_S = 30


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def simulator(build):
    return os.path.join(os.path.abspath(build), "kb300-radiosim")


def write(d, name, data):
    with open(os.path.join(d, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def snapshot(d):
    """Every entry of the directory with what it holds, links as links."""
    out = {}
    for name in sorted(os.listdir(d)):
        path = os.path.join(d, name)
        if os.path.islink(path):
            out[name] = ("link", os.readlink(path))
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = ("file", f.read())
        else:
            out[name] = ("other", os.stat(path).st_mode)
    return out


def entry_at(k):
    """Where entry k's text starts in a programming file."""
    return len("PC Programmer Data For Radio\r\n") + k // 16 * 50 + k % 16 * 3


def with_text(data, k, old, new):
    """The file with the text at entry k, which must be old, replaced by new."""
    at = entry_at(k)
    assert data[at:at + len(old)] == old, data[at:at + len(old)]
    return data[:at] + new + data[at + len(old):]


def fill(d):
    """The files the cases work on."""
    write(d, "set.rpd", SET)
    # Channel 1's flags one character short ("D2 0 00 50"), a hex entry that
    # is none, a serial number that retitles a terminal's window.
    write(d, "narrow.rpd", with_text(SET, 0x10, b"90 00", b"90 0"))
    write(d, "zz.rpd", with_text(SET, 0x0A, b"06", b"ZZ"))
    write(d, "osc.rpd", with_text(SET, 1, b"00 00 00", b"\x1b] 0; X\x07"))
    write(d, "notes.csv", "our channel notes\r\n")
    write(d, "plan.csv", HEADER + GOOD_ROW)
    os.symlink("set.rpd", os.path.join(d, "link.rpd"))
    os.link(os.path.join(d, "plan.csv"), os.path.join(d, "hard.csv"))
    os.link(os.path.join(d, "set.rpd"), os.path.join(d, "hard.rpd"))
    os.symlink("nowhere.mem", os.path.join(d, "dangling.mem"))
    os.symlink("loop-b", os.path.join(d, "loop-a"))
    os.symlink("loop-a", os.path.join(d, "loop-b"))
    os.mkfifo(os.path.join(d, "fifo"))
    write(d, "bad-rows.csv", HEADER + "1,150.0125,,None\r\n" + GOOD_ROW.replace("1,", "2,", 1)[:-2] +
          ",x,y\r\n")
    write(d, "all-bad.csv", HEADER + "1,180.0000,,None,None,25,Off,Off,On,Off,Off\r\n"
                                     "2,abc,,None,None,25,Off,Off,On,Off,Off\r\n")
    write(d, "unknown.csv", "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,"
                            "TxInhibit,Notes\r\n" + GOOD_ROW[:-2] + ",depot\r\n")
    write(d, "syntax.json", '{"Model": "KB300V",, "Channels": []}\n')


LONG_NAME = "n" * 251 + ".rpd"  # as long as a name may be
SAY = "kb300prog: "

# Arguments, the exit status, what standard error holds (all of it but the
# usage lines), and the names that the run may leave changed (None: nothing
# at all).
CASES = [
    # A memory file must be a radio's memory; any other file is left alone.
    (["read", "out.rpd", "--port", "sim:set.rpd"], 1,
     [SAY + "sim:set.rpd: not a radio memory file"], None),
    (["write", "set.rpd", "--port", "sim:notes.csv"], 1,
     [SAY + "sim:notes.csv: not a radio memory file"], None),
    (["read", "out.rpd", "--port", "sim:fifo"], 1, [SAY + "sim:fifo: not a radio memory file"], None),
    (["read", "out.rpd", "--port", "sim:new.mem", "-q"], 0, [], {"out.rpd", "new.mem"}),
    # A link to nothing would make a file wherever it points.
    (["write", "set.rpd", "--port", "sim:dangling.mem"], 1,
     [SAY + "sim:dangling.mem: a symbolic link to a file that does not exist"], None),
    # An output onto an input.
    (["import", "plan.csv", "-o", "plan.csv"], 2,
     [SAY + "-o plan.csv is the same file as plan.csv, which is read"], None),
    (["import", "plan.csv", "-o", "hard.csv"], 2,
     [SAY + "-o hard.csv is the same file as plan.csv, which is read"], None),
    (["import", "plan.csv", "-o", "set.rpd", "--base", "link.rpd"], 2,
     [SAY + "-o set.rpd is the same file as link.rpd, which is read"], None),
    (["export", "set.rpd", "-o", "set.rpd"], 2,
     [SAY + "-o set.rpd is the same file as set.rpd, which is read"], None),
    (["export", "link.rpd", "-o", "set.rpd"], 2,
     [SAY + "-o set.rpd is the same file as link.rpd, which is read"], None),
    (["report", "set.rpd", "-o", "link.rpd"], 2,
     [SAY + "-o link.rpd is the same file as set.rpd, which is read"], None),
    # The printer is an output too: a file or device there is replaced.
    (["report", "set.rpd", "--printer", "set.rpd"], 2,
     [SAY + "the printer set.rpd is the same file as set.rpd, which is read"], None),
    (["report", "set.rpd", "--printer", "link.rpd"], 2,
     [SAY + "the printer link.rpd is the same file as set.rpd, which is read"], None),
    (["--printer", "hard.rpd", "report", "link.rpd"], 2,
     [SAY + "the printer hard.rpd is the same file as link.rpd, which is read"], None),
    (["write", "set.rpd", "--port", "sim", "--log", "link.rpd"], 2,
     [SAY + "--log link.rpd is the same file as set.rpd, which is read"], None),
    (["read", "set.rpd", "--port", "sim:set.rpd"], 2,
     [SAY + "set.rpd is the same file as set.rpd, which is read"], None),
    # A programming file whose entries are not of their form: nothing is
    # sent, and nothing is written.
    (["write", "narrow.rpd", "--port", "sim:r.mem"], 3,
     [SAY + 'narrow.rpd: entry 0011 H (channel 1, receive tone): "0 " is not two hex digits; '
            '791 more entries are malformed'], None),
    (["verify", "zz.rpd", "--port", "sim:r.mem"], 3,
     [SAY + 'zz.rpd: entry 000A H (header, option flags): "ZZ" is not two hex digits'], None),
    (["export", "zz.rpd"], 3,
     [SAY + 'zz.rpd: entry 000A H (header, option flags): "ZZ" is not two hex digits'], None),
    (["report", "osc.rpd", "-o", "-"], 3,
     [SAY + 'osc.rpd: entry 0001 H (header, serial number): "\\x1b]" is not two digits '
            '(0 to 9, : to ? or _); 1 more entry is malformed'], None),
    (["import", "plan.csv", "-o", "out.rpd", "--base", "osc.rpd"], 3,
     [SAY + 'osc.rpd: entry 0001 H (header, serial number): "\\x1b]" is not two digits '
            '(0 to 9, : to ? or _); 1 more entry is malformed'], None),
    (["diff", "set.rpd", "narrow.rpd"], 3,
     [SAY + 'narrow.rpd: entry 0011 H (channel 1, receive tone): "0 " is not two hex digits; '
            '791 more entries are malformed'], None),
    # --drive takes one value; what follows is the next argument.
    (["--drive", "C=.", "--drive", "D=.", "set.rpd", "--version"], 0, [], None),
    # Names the system refuses, in its own words.
    (["export", "loop-a"], 3, [SAY + "loop-a: Too many levels of symbolic links"], None),
    (["write", "loop-a", "--port", "sim"], 3,
     [SAY + "loop-a: Too many levels of symbolic links"], None),
    (["export", "set.rpd", "-o", "/dev/full"], 3, [SAY + "/dev/full: not a regular file"], None),
    (["import", "plan.csv", "-o", "fifo"], 3, [SAY + "fifo: not a regular file"], None),
    (["report", "set.rpd", "-o", "/dev/full"], 3, [SAY + "/dev/full: not a regular file"], None),
    (["export", "fifo"], 3, [SAY + "fifo: not a regular file"], None),
    (["write", "set.rpd", "--port", "sim", "--log", "fifo"], 3,
     [SAY + "fifo: not a regular file"], None),
    (["read", "/dev/full", "--port", "sim"], 3, [SAY + "/dev/full: not a regular file"], None),
    (["export", "set.rpd", "-o", LONG_NAME], 0, [], {LONG_NAME}),
    # Rows: one message for a row of the wrong width, a notice for an
    # unknown column, nothing written when no row is left.
    (["import", "bad-rows.csv", "-o", "out.rpd"], 3,
     ["bad-rows.csv:2: row: 4 fields, the header has 11",
      "bad-rows.csv:3: row: 13 fields, the header has 11",
      SAY + "bad-rows.csv: 2 problems; out.rpd not written"], None),
    (["import", "all-bad.csv", "-o", "out.rpd", "--skip-bad"], 3,
     ["all-bad.csv:2: RxFreq: 180.0000 MHz is outside the band of the KB300V (148-175 MHz)",
      "all-bad.csv:3: RxFreq: \"abc\" is not a frequency in MHz",
      SAY + "all-bad.csv: no row left to import; out.rpd not written"], None),
    (["import", "unknown.csv", "-o", "out.rpd"], 0,
     ["unknown.csv:1: header: column Notes is not one of the channel columns; its values are "
      "ignored", SAY + "wrote out.rpd: 1 channel, VHF"], {"out.rpd"}),
    # In words of the program's own, not the JSON library's.
    (["import", "syntax.json", "-o", "out.rpd"], 3,
     ["syntax.json:1: JSON: unexpected \",\"", SAY + "syntax.json: 1 problem; out.rpd not written"],
     None),
]


def run(build, args, cwd, **kw):
    return subprocess.run([program(build), *args], cwd=cwd, capture_output=True,
                          timeout=TIMEOUT_S, **kw)


def test_the_table_of_faults(build):
    for args, status, said, changes in CASES:
        with tempfile.TemporaryDirectory() as d:
            fill(d)
            before = snapshot(d)
            r = run(build, args, d)
            err = r.stderr.decode()
            what = f"{args}: {err}"
            assert r.returncode == status, what
            lines = [line for line in err.splitlines()
                     if not line.startswith(("usage:", "       kb300prog", "Try "))]
            assert lines == said, what
            after = snapshot(d)
            for name in set(before) | set(after):
                if changes is None or name not in changes:
                    assert before.get(name) == after.get(name), f"{what}: {name} changed"
            if changes and "new.mem" in changes:
                assert after["new.mem"] == ("file", bytes(1024)), what


def test_a_memory_file_is_written_only_when_the_memory_changed(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "set.rpd", SET)
        write(d, "radio.mem", bytes(1024))
        inode = os.stat(os.path.join(d, "radio.mem")).st_ino
        r = run(build, ["read", "out.rpd", "--port", "sim:radio.mem", "-q", "--fast-link"], d)
        assert r.returncode == 0, r.stderr
        assert os.stat(os.path.join(d, "radio.mem")).st_ino == inode, "a read wrote the memory"
        r = run(build, ["write", "set.rpd", "--port", "sim:radio.mem", "-q", "--fast-link"], d)
        assert r.returncode == 0, r.stderr
        assert os.stat(os.path.join(d, "radio.mem")).st_ino != inode, "not replaced whole"
        with open(os.path.join(d, "radio.mem"), "rb") as f:
            assert len(f.read()) == 1024
        assert sorted(os.listdir(d)) == ["out.rpd", "radio.mem", "set.rpd"]


def test_the_printer_from_the_environment_onto_an_input(build):
    with tempfile.TemporaryDirectory() as d:
        fill(d)
        before = snapshot(d)
        r = run(build, ["report", "link.rpd"], d, env={**os.environ, "KB300_PRINTER": "hard.rpd"})
        assert r.returncode == 2, r.stderr
        assert r.stderr.decode().startswith(
            SAY + "the printer hard.rpd is the same file as link.rpd, which is read\n"), r.stderr
        assert snapshot(d) == before


def test_standard_output_onto_an_input(build):
    """A shell's ">> IN" (or "> IN" through a link) points standard output at
    an input: refused before anything is read or written."""
    cases = [
        (["export", "set.rpd"], "set.rpd", "standard output is the same file as set.rpd"),
        (["export", "set.rpd", "-o", "-"], "link.rpd", "-o - is the same file as set.rpd"),
        (["report", "hard.rpd", "-o", "-"], "set.rpd", "-o - is the same file as hard.rpd"),
        (["import", "plan.csv", "-o", "-"], "hard.csv", "-o - is the same file as plan.csv"),
        (["import", "plan.csv", "-o", "-", "--base", "set.rpd"], "set.rpd",
         "-o - is the same file as set.rpd"),
        (["diff", "plan.csv", "set.rpd"], "link.rpd", "standard output is the same file as set.rpd"),
    ]
    for args, onto, said in cases:
        with tempfile.TemporaryDirectory() as d:
            fill(d)
            before = snapshot(d)
            with open(os.path.join(d, onto), "ab") as out:
                r = subprocess.run([program(build), *args], cwd=d, stdout=out,
                                   stderr=subprocess.PIPE, text=True, timeout=TIMEOUT_S)
            assert r.returncode == 2, (args, r.stderr)
            assert r.stderr.startswith(SAY + said + ", which is read\n"), (args, r.stderr)
            assert snapshot(d) == before, args


def started_writing(proc, what):
    """Reads the program's standard error up to the line of its write phase."""
    seen = []
    for line in proc.stderr:
        seen.append(line)
        if ": writing serial" in line:
            return seen
    raise AssertionError(f"{what}: the write never started: {seen}")


def test_a_memory_file_replaced_while_the_radio_runs_is_left_alone(build):
    precious = b"the dealer's price list\n"
    for what in ("a link to another file", "a directory"):
        with tempfile.TemporaryDirectory() as d:
            write(d, "set.rpd", SET)
            write(d, "precious.txt", precious)
            write(d, "r.mem", bytes(1024))
            proc = subprocess.Popen([program(build), "write", "set.rpd", "--port", "sim:r.mem"],
                                    cwd=d, stderr=subprocess.PIPE, text=True)
            started_writing(proc, what)
            os.unlink(os.path.join(d, "r.mem"))
            if what == "a directory":
                os.mkdir(os.path.join(d, "r.mem"))
            else:
                os.symlink("precious.txt", os.path.join(d, "r.mem"))
            err = proc.communicate(timeout=TIMEOUT_S)[1]
            assert proc.returncode == 1, (what, err)
            assert err.splitlines()[-1] == (
                SAY + "sim:r.mem: r.mem not saved: changed since it was opened; left alone"), \
                (what, err)
            with open(os.path.join(d, "precious.txt"), "rb") as f:
                assert f.read() == precious, what


def test_down_load_says_when_the_memory_file_could_not_be_kept(build):
    """F8 into sim:FILE whose file is replaced by a directory mid-transfer:
    the message after the transfer says so, and no next radio is asked for."""
    with tempfile.TemporaryDirectory() as d:
        write(d, "r.mem", bytes(1024))
        with Session(build, ["--sound", "none", "--com1", "sim:r.mem"], cwd=d) as s:
            start_vhf(s)
            s.send("F8")
            s.wait_text("                     - Down Load -                      ", col=12, row=8)
            s.send("y")
            s.wait_text(" Working         : Data Transmit     ", col=22, row=10)
            os.unlink(os.path.join(d, "r.mem"))
            os.mkdir(os.path.join(d, "r.mem"))
            s.wait_text("   End   :          Press any key      ", col=21, row=14, timeout=TIMEOUT_S)
            s.send("Space")
            s.wait_text(" r.mem not saved: changed since it was opened; left alone ", col=11, row=12)
            s.send("Space")
            s.wait_text("F7 Up Load", row=25)
            assert s.find_text("Are you ready ? (Y/N)") is None
            assert os.path.isdir(os.path.join(d, "r.mem"))


def test_the_simulator_keeps_its_memory_only_in_its_own_file(build):
    precious = b"the dealer's price list\n"
    with tempfile.TemporaryDirectory() as d:
        write(d, "set.rpd", SET)
        write(d, "precious.txt", precious)
        write(d, "r.mem", bytes(1024))
        sim = subprocess.Popen([simulator(build), "--memory", "r.mem", "--wire-timing"], cwd=d,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        path = sim.stdout.readline().strip()
        assert path.startswith("/dev/"), path
        os.unlink(os.path.join(d, "r.mem"))
        os.symlink("precious.txt", os.path.join(d, "r.mem"))
        r = run(build, ["write", "set.rpd", "--port", path, "--fast-link", "-q"], d)
        assert r.returncode == 0, r.stderr
        sim.terminate()
        err = sim.communicate(timeout=TIMEOUT_S)[1]
        assert sim.returncode == 1, err
        assert "kb300-radiosim: r.mem: changed since it was opened; left alone\n" in err, err
        with open(os.path.join(d, "precious.txt"), "rb") as f:
            assert f.read() == precious


def test_memory_files_are_held_like_ports(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "set.rpd", SET)
        write(d, "a.mem", bytes(1024))
        write(d, "c.mem", bytes(1024))
        os.symlink("c.mem", os.path.join(d, "d.mem"))
        # Two programs on one file: the second is refused before it sends.
        first = subprocess.Popen([program(build), "write", "set.rpd", "--port", "sim:a.mem"],
                                 cwd=d, stderr=subprocess.PIPE, text=True)
        started_writing(first, "the first program")
        r = run(build, ["write", "set.rpd", "--port", "sim:a.mem", "-q"], d)
        assert (r.returncode, r.stderr) == (1, b"kb300prog: sim:a.mem: in use by another program\n")
        first.communicate(timeout=TIMEOUT_S)
        assert first.returncode == 0
        # Two ports of one program on one file through a link.
        r = run(build, ["write", "set.rpd", "--port", "sim:c.mem", "--port", "sim:d.mem"], d)
        assert (r.returncode, r.stderr) == (1, b"kb300prog: sim:d.mem: in use by another program\n")
        with open(os.path.join(d, "c.mem"), "rb") as f:
            assert f.read() == bytes(1024)
        # The simulator holds its file for as long as it runs.
        sim = subprocess.Popen([simulator(build), "--memory", "c.mem"], cwd=d,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            assert sim.stdout.readline().startswith("/dev/")
            r = run(build, ["read", "out.rpd", "--port", "sim:d.mem"], d)
            assert (r.returncode, r.stderr) == (1, b"kb300prog: sim:d.mem: in use by another program\n")
            r = subprocess.run([simulator(build), "--memory", "d.mem"], cwd=d, capture_output=True,
                               text=True, timeout=TIMEOUT_S)
            assert (r.returncode, r.stdout) == (1, ""), r.stderr
            assert r.stderr == "kb300-radiosim: d.mem: in use by another program\n"
        finally:
            sim.terminate()
            sim.communicate(timeout=TIMEOUT_S)


def as_another_user():
    """The command prefix that runs a program as a user who is not root (the
    tests may run as root, who writes any file): none when the tests do not."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    assert setpriv, "running as root needs setpriv (util-linux) to run as another user"
    return [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def test_a_memory_file_that_cannot_be_written_back_is_refused_at_open(build):
    with tempfile.TemporaryDirectory() as d:
        os.chmod(d, 0o755)
        write(d, "set.rpd", SET)
        os.mkdir(os.path.join(d, "ro"))
        write(os.path.join(d, "ro"), "r.mem", bytes(1024))
        os.chmod(os.path.join(d, "ro", "r.mem"), 0o644)
        os.chmod(os.path.join(d, "ro"), 0o555)
        os.chmod(os.path.join(d, "set.rpd"), 0o644)
        before = snapshot(os.path.join(d, "ro"))
        try:
            for command in ([program(build), "write", "set.rpd", "--port", "sim:ro/r.mem"],
                            [simulator(build), "--memory", "ro/r.mem"]):
                r = subprocess.run(as_another_user() + command, cwd=d, capture_output=True,
                                   text=True, timeout=TIMEOUT_S)
                name = os.path.basename(command[0])
                assert (r.returncode, r.stdout) == (1, ""), (name, r.stdout, r.stderr)
                said = "sim:ro/r.mem: Permission denied" if name == "kb300prog" else \
                    "ro/r.mem: Permission denied"
                assert r.stderr == f"{name}: {said}\n", r.stderr
                assert snapshot(os.path.join(d, "ro")) == before
        finally:
            os.chmod(os.path.join(d, "ro"), 0o755)


def test_the_simulator_refuses_a_file_that_is_no_memory(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "set.rpd", SET)
        r = subprocess.run([simulator(build), "--memory", "set.rpd"], cwd=d, capture_output=True,
                           text=True, timeout=TIMEOUT_S)
        assert (r.returncode, r.stdout) == (1, ""), r.stderr
        assert r.stderr == "kb300-radiosim: set.rpd: not a radio memory file\n"
        with open(os.path.join(d, "set.rpd"), "rb") as f:
            assert f.read() == SET


def test_standard_output(build):
    with tempfile.TemporaryDirectory() as d:
        fill(d)
        before = snapshot(d)
        # "-" is standard output: not a file named "-".
        r = run(build, ["import", "plan.csv", "-o", "-"], d)
        assert r.returncode == 0 and r.stdout.startswith(b"PC Programmer Data For Radio\r\n")
        assert len(r.stdout) == 2557
        assert r.stderr.decode().startswith("kb300prog: wrote standard output: "), r.stderr
        assert snapshot(d) == before
        # Full: said as such, with a status.
        with open("/dev/full", "wb") as full:
            for args, status in ((["report", "set.rpd", "-o", "-"], 3), (["export", "set.rpd"], 3),
                                 (["import", "plan.csv", "-o", "-"], 3), (["--help"], 1),
                                 (["--version"], 1), (["import", "--help"], 1)):
                r = subprocess.run([program(build), *args], cwd=d, stdout=full,
                                   stderr=subprocess.PIPE, text=True, timeout=TIMEOUT_S)
                assert r.returncode == status, (args, r.stderr)
                assert r.stderr == "kb300prog: standard output: No space left on device\n", \
                    (args, r.stderr)
        # A programming file is not for a terminal.
        leader, follower = pty.openpty()
        try:
            r = subprocess.run([program(build), "import", "plan.csv", "-o", "-"], cwd=d,
                               stdout=follower, stderr=subprocess.PIPE, text=True,
                               timeout=TIMEOUT_S)
        finally:
            os.close(follower)
            os.close(leader)
        assert r.returncode == 2, r.stderr
        assert r.stderr.startswith("kb300prog: -o -: standard output is a terminal"), r.stderr
        assert snapshot(d) == before


BIDI = "\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"


def visible_only(err: bytes, what):
    """No control character of a value reaches standard error: no byte below
    20h but the line ends, no DEL, no C1 character, no bidirectional control,
    no stray byte that a terminal could take for one."""
    text = err.decode("utf-8")  # fails on a stray byte
    for ch in text:
        code = ord(ch)
        assert ch == "\n" or not (code < 0x20 or 0x7F <= code <= 0x9F or ch in BIDI), \
            f"{what}: U+{code:04X} in {err!r}"


ESCAPES = "\x1b[2J\x1b]0;owned\x07\u009b31m"


def test_text_from_files_and_names_reaches_the_terminal_visible(build):
    json_escapes = '"\\u001b[2J\\u001b]0;owned\\u0007\\u009b31m"'
    cases = [
        # name, contents, arguments, what standard error must hold
        ("escape.json", '{"Channels": [{"Channel": 1, "RxFreq": %s}]}' % json_escapes,
         ["import", "escape.json", "-o", "out.rpd"],
         '"\\x1b[2J\\x1b]0;owned\\x07\\u009b31m" is not a frequency in MHz'),
        ("key.json", '{%s: 1,\n%s: 2}' % (json_escapes, json_escapes),
         ["import", "key.json", "-o", "out.rpd"], "\\x1b[2J\\x1b]0;owned\\x07\\u009b31m: given twice"),
        ("newline.csv", HEADER + '1,"150.0125\nkb300prog: forged",,None,None,25,Off,Off,On,Off,Off\r\n',
         ["import", "newline.csv", "-o", "out.rpd"], '"150.0125\\nkb300prog: forged" is not a frequency'),
        ("raw.csv", HEADER + "1,150.0125,,None,None,25,Off,Off,On,Off,Off\r\n2,\x1b[2J\r\n",
         ["import", "raw.csv", "-o", "out.rpd"], "raw.csv:3: file: control character U+001B in a value"),
        ("c1.csv", HEADER + "1,\u009b2J,,None,None,25,Off,Off,On,Off,Off\r\n",
         ["import", "c1.csv", "-o", "out.rpd"], "c1.csv:2: file: control character U+009B in a value"),
        ("long.csv", HEADER + "1,1." + "9" * 200 + "1,,None,None,25,Off,Off,On,Off,Off\r\n",
         ["import", "long.csv", "-o", "out.rpd"], '"1.' + "9" * 58 + '\u2026" is not a frequency'),
        ("bidi.csv", HEADER + "1,150.0125\u202e5210.051,,None,None,25,Off,Off,On,Off,Off\r\n",
         ["import", "bidi.csv", "-o", "out.rpd"], '"150.0125\\u202e5210.051" is not a frequency'),
        ("marks.json", '{"Channels": [{"Channel": 1, "RxFreq": "\u2066\u200f1\u2069"}]}',
         ["import", "marks.json", "-o", "out.rpd"], '"\\u2066\\u200f1\\u2069" is not a frequency'),
        (None, None, ["export", ESCAPES + ".rpd"],
         "kb300prog: \\x1b[2J\\x1b]0;owned\\x07\\u009b31m.rpd: No such file or directory"),
        (None, None, ["import", "plan.csv", "-o", ESCAPES + "/x.rpd"],
         "kb300prog: \\x1b[2J\\x1b]0;owned\\x07\\u009b31m/x.rpd: No such file or directory"),
        (None, None, ["write", "set.rpd", "--port", "/dev/" + ESCAPES, "-q"],
         "kb300prog: /dev/\\x1b[2J\\x1b]0;owned\\x07\\u009b31m: No such file or directory"),
        (None, None, ["read", "x.rpd", "--bogus-\x1b[2J"], "--bogus-\\x1b[2J"),
        (None, None, ["read", "x.rpd", "--port", "sim", "--port", ESCAPES], "one --port only"),
    ]
    for name, contents, args, said in cases:
        with tempfile.TemporaryDirectory() as d:
            fill(d)
            if name:
                write(d, name, contents)
            before = snapshot(d)
            r = run(build, args, d)
            what = f"{args}: {r.stderr!r}"
            assert r.returncode != 0, what
            visible_only(r.stderr, what)
            assert said in r.stderr.decode(), what
            assert snapshot(d) == before, what


def test_a_ports_product_text_reaches_the_terminal_visible(build):
    with PortTree() as ports:
        ports.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R\u202e" + "TRAU BSU" + ESCAPES)
        r = subprocess.run([program(build), "ports"], capture_output=True, timeout=TIMEOUT_S,
                           env={**os.environ, **ports.env()})
        assert r.returncode == 0, r.stderr
        visible_only(r.stdout, "ports")
        assert '"FT232R\\u202eTRAU BSU\\x1b[2J\\x1b]0;owned\\x07\\u009b31m"' in r.stdout.decode(), \
            r.stdout


def test_a_file_name_with_controls_on_the_screen(build):
    """The editor shows a name from the host with the screen's stand-in for
    each control character: the name neither clears the screen nor retitles
    the window."""
    with tempfile.TemporaryDirectory() as d:
        name = "a" + ESCAPES + ".rpd"
        write(d, name, SET)
        with Session(build, ["--sound", "none", name], cwd=d) as s:
            s.wait_text(" Press any key to continue... ")
            s.send("Space")
            s.wait_text("F7 Up Load", row=25)
            s.wait_text("[ C:\\a\u25a0[2J\u25a0]0;owned\u25a0\u25a031m.rpd ]", row=2)
            s.wait_text("150.0250MHz", row=6)
            assert "owned" not in s.info("#{pane_title}")


def test_a_side_by_side_port_whose_process_died_says_how_in_its_log(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "set.rpd", SET)
        proc = subprocess.Popen([program(build), "write", "set.rpd", "--port", "sim:a.mem",
                                 "--port", "sim:b.mem", "--log", "log.csv"], cwd=d,
                                stderr=subprocess.PIPE, text=True)
        children = f"/proc/{proc.pid}/task/{proc.pid}/children"
        deadline = time.monotonic() + TIMEOUT_S
        kids = []
        while len(kids) < 2:
            assert time.monotonic() < deadline, "the ports' processes never started"
            try:
                with open(children) as f:
                    kids = [int(k) for k in f.read().split()]
            except OSError:
                pass
            time.sleep(0.02)
        time.sleep(0.3)
        os.kill(kids[0], signal.SIGKILL)
        err = proc.communicate(timeout=TIMEOUT_S)[1]
        assert proc.returncode == 1, err
        assert "kb300prog: sim:a.mem: the port's process ended by signal 9 (Killed)" in err, err
        with open(os.path.join(d, "log.csv")) as f:
            rows = [line.split(",") for line in f.read().splitlines()[1:]]
        assert [(r[1], r[3]) for r in rows] == [("sim:a.mem", "process ended by signal 9 (Killed)"),
                                                ("sim:b.mem", "verified")], rows
        assert float(rows[0][5]) >= 0.3, rows


def hung_lp():
    """A directory holding an lp that takes the job and never ends, as with a
    print server that does not answer; it notes its own and its child's ids."""
    out = pathlib.Path(tempfile.mkdtemp(prefix="kb-e2e-lp-"))
    (out / "bin").mkdir()
    script = out / "bin" / "lp"
    script.write_text("#!/bin/sh\n"
                      f"OUT='{out}'\n"
                      'cat > "$OUT/input"\n'
                      'sleep 600 & echo "$$ $!" > "$OUT/started"\n'
                      "wait\n")
    script.chmod(0o755)
    return out


def processes_of(lp):
    started = lp / "started"
    return [int(p) for p in started.read_text().split()] if started.exists() else []


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_gone(pids, timeout=2.0):
    deadline = time.monotonic() + timeout
    while not all(gone(p) for p in pids):
        assert time.monotonic() < deadline, f"still running: {pids}"
        time.sleep(0.02)


def test_an_ending_signal_while_report_waits_for_lp(build):
    lp = hung_lp()
    try:
        with tempfile.TemporaryDirectory() as d:
            write(d, "set.rpd", SET)
            env = {**os.environ, "PATH": f"{lp / 'bin'}:/usr/bin:/bin"}
            for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                (lp / "started").unlink(missing_ok=True)
                proc = subprocess.Popen([program(build), "report", "set.rpd"], cwd=d, env=env,
                                        stderr=subprocess.PIPE, text=True)
                deadline = time.monotonic() + TIMEOUT_S
                while len(processes_of(lp)) < 2:
                    assert time.monotonic() < deadline and proc.poll() is None, "lp never started"
                    time.sleep(0.02)
                time.sleep(0.1)
                sent = time.monotonic()
                proc.send_signal(sig)
                err = proc.communicate(timeout=TIMEOUT_S)[1]
                took = time.monotonic() - sent
                assert proc.returncode == 1, (sig, err)
                assert err == "kb300prog: printer lp: interrupted\n", (sig, err)
                assert took < 1.0, (sig, took)
                wait_gone(processes_of(lp))
    finally:
        shutil.rmtree(lp, ignore_errors=True)


def test_report_with_no_lp_says_what_to_install(build):
    empty = tempfile.mkdtemp(prefix="kb-e2e-nolp-")
    try:
        with tempfile.TemporaryDirectory() as d:
            write(d, "set.rpd", SET)
            r = subprocess.run([program(build), "report", "set.rpd"], cwd=d, capture_output=True,
                               text=True, env={**os.environ, "PATH": empty}, timeout=TIMEOUT_S)
            assert r.returncode == 3, r.stderr
            assert r.stderr == \
                "kb300prog: lp not found: install cups-client or use --printer FILE\n"
    finally:
        os.rmdir(empty)


def test_an_ending_signal_during_print_all_in_tmux(build):
    lp = hung_lp()
    try:
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            (lp / "started").unlink(missing_ok=True)
            command = ["/usr/bin/env", f"PATH={lp / 'bin'}:/usr/bin:/bin", program(build),
                       "--sound", "none"]
            with Session(build, command=command, wrap=True) as s:
                start_vhf(s)
                s.send("F1")
                s.wait_text(" Print all", col=3, row=8)
                s.type("p")
                s.wait_text(" Customer Info", col=34, row=6)
                s.send("Enter", "Enter")
                s.wait_text(" Printing...", col=13, row=25)
                s.wait_until(lambda: len(processes_of(lp)) == 2, 5, "lp to start")
                os.kill(s.program_pid(), sig)
                result = s.wrapped_result()
                assert result["status"] == 128 + sig, (sig, result)
                assert result["tty_after"] == result["tty_before"], sig
                state = s.terminal_state()
                assert not state["alternate_screen"] and state["cursor_visible"], (sig, state)
                s.wait_text("kb-e2e: the shell's screen", col=1)
                wait_gone(processes_of(lp))
                s.finish_wrapper()
    finally:
        shutil.rmtree(lp, ignore_errors=True)


if __name__ == "__main__":
    tmuxlib.main()
