#!/usr/bin/env python3
"""The command line against kb300-radiosim on pseudo-terminals: read, write
and verify round trip; a radio that differs in one byte; every fault mode of
the simulator; a series of radios with --repeat and --log, and the question
for the next radio answered by a key on a terminal or cut short by a
signal; several ports at once; ending signals; usage errors; the report's
bytes against Print all's; and the editor started with a file, in tmux."""

import concurrent.futures
import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time

import tmuxlib
from expected_image import vhf_file_bytes
from radio import Radio, image_bytes, stty_speed
from tmuxlib import Session

TWO_CHANNELS = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
PROGRAMMED = image_bytes(TWO_CHANNELS) + bytes(1024 - 812)
CHANNEL_1_RX_TONE = 0x10 + 1
TIMEOUT_S = 30


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def run(build, *args, cwd, stdin=None, env=None):
    """kb300prog with the arguments, its streams captured."""
    return subprocess.run([program(build), *args], cwd=cwd, input=stdin, capture_output=True,
                          text=True, timeout=TIMEOUT_S, env={**os.environ, **(env or {})})


def leftovers(directory):
    """Files in the directory besides the ones the test put there."""
    return sorted(n for n in os.listdir(directory) if n.startswith("."))


def test_read_write_verify_round_trip(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing",
                                                   memory=PROGRAMMED) as source, \
            Radio(build, "--wire-timing") as target:
        r = run(build, "read", "set.rpd", "--port", source.path, "--fast-link", cwd=d)
        assert r.returncode == 0, r.stderr
        assert r.stderr.splitlines() == [f"kb300prog: {source.path}: reading",
                                         f"kb300prog: {source.path}: read into set.rpd"], r.stderr
        assert r.stdout == ""
        with open(os.path.join(d, "set.rpd"), "rb") as f:
            read = f.read()
        assert len(read) == 2557 and read.startswith(b"PC Programmer Data For Radio\r\n")

        r = run(build, "write", "set.rpd", "--port", target.path, "--fast-link", cwd=d)
        assert r.returncode == 0, r.stderr
        lines = r.stderr.splitlines()
        assert lines[:2] == [f"kb300prog: {target.path}: writing serial 000000",
                             f"kb300prog: {target.path}: verifying serial 000000"], lines
        assert lines[2].startswith(
            f"kb300prog: {target.path}: written and verified, serial 000000 ("), lines
        # The two channels travel as they were; the empty ones as a read leaves them.
        assert target.dumped()[16:32] == PROGRAMMED[16:32]

        r = run(build, "verify", "set.rpd", "--port", target.path, "--fast-link", "-q", cwd=d)
        assert (r.returncode, r.stdout, r.stderr) == (0, "", "")

        # Reading the written radio gives the same file again.
        r = run(build, "read", "again.rpd", "--port", target.path, "--fast-link", "--quiet", cwd=d)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(d, "again.rpd"), "rb") as f:
            assert f.read() == read
        assert leftovers(d) == []


def test_verify_names_the_address_channel_and_field_of_a_difference(build):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        held = bytearray(PROGRAMMED)
        held[CHANNEL_1_RX_TONE] = 0x0A
        with Radio(build, "--wire-timing", memory=bytes(held)) as radio:
            r = run(build, "verify", "set.rpd", "--port", radio.path, "--fast-link", cwd=d)
        assert r.returncode == 1, r.stderr
        assert r.stdout == f"{radio.path}: 0011 H (channel 1, receive tone): radio 0A, file 00\n"
        assert r.stderr.splitlines()[-1] == \
            f"kb300prog: {radio.path}: the radio differs from the file at 1 address", r.stderr


NOTHING_ECHOES = ("nothing echoes on {port}: this is not the programming cable's port, or the "
                  "adaptor is not working (kb300prog check tests the bench)")


# The simulator's fault modes: its arguments, the subcommand and its options,
# the start of the message, the exit status. Where a fault comes after a count
# of requests, the address it hits depends on how many link checks a loaded
# machine needed; the unit tests pin those down in virtual time. A write
# first reads the radio's first block for its band; --any-band leaves that
# out, so that the fault meets the write's own loop.
FAULTS = [
    (["--silent", "--no-echo"], ["read"], NOTHING_ECHOES, 1),
    (["--silent", "--no-echo"], ["write"], NOTHING_ECHOES, 1),
    (["--silent"], ["read"], "the cable answers but the radio does not: switch the "
     "radio on and push the plug fully into its jack (kb300prog check tests the bench)", 1),
    (["--answer-limit", "0", "--wrong-echo"], ["verify"], "the echo differs from what was sent: "
     "the line is damaged or not at 9600 baud (kb300prog check tests the bench)", 1),
    (["--answer-limit", "51"], ["read"], "read failed at address 00", 1),
    (["--answer-limit", "21"], ["write"], "stopped at 00", 1),
    (["--hangup-after", "11"], ["read"], "the adaptor was disconnected", 1),
    (["--hangup-after", "11"], ["write"], "the adaptor was disconnected", 1),

    (["--extra-byte"], ["read"], "read failed at address 00", 1),
    (["--extra-byte"], ["write"], "read failed at address 0000 H", 1),
    (["--extra-byte"], ["write", "--any-band"], "stopped at 00", 1),
    (["--wrong-first", "1"], ["write", "--any-band"],
     "stopped at 0000 H, the block was not confirmed", 1),
    # A write looks only at the first byte of each answer; the read-back sees the rest.
    (["--wrong-tail"], ["write"], "the radio differs from the file at 609 addresses", 1),
    # What the link rides out: an echo is skipped by count, lost answers are asked again,
    # a block is read until two answers agree.
    (["--wrong-echo"], ["write"], "written and verified", 0),
    (["--drop-every", "40"], ["write"], "written and verified", 0),
    (["--drop-every", "10"], ["read"], "read into out.rpd, ", 0),
    (["--wrong-first", "2"], ["read"], "read into out.rpd", 0),
    (["--noise", "0.002", "--seed", "7"], ["read"], "read into out.rpd", 0),
    # A poor line: flipped bits read again, lost bytes asked again, a dead spell outlasted.
    (["--flip", "0.01", "--seed", "3"], ["read"], "read into out.rpd, ", 0),
    (["--drop", "0.005", "--seed", "4"], ["write"], "written and verified", 0),
    (["--bounce", "300:1500", "--seed", "5"], ["verify"], "the radio holds the file's set", 0),
]


def one_fault(build, sim_args, command_args, message, status):
    # With the 10 ms steps: the fast link's one character of quiet can miss
    # an extra byte that a loaded machine delivers late.
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing", *sim_args,
                                                   memory=PROGRAMMED) as radio:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        subprocess.run(["stty", "-F", radio.path, "1200"], check=True)
        command = command_args[0]
        file = "out.rpd" if command == "read" else "set.rpd"
        r = run(build, *command_args, file, "--port", radio.path, cwd=d)
        what = f"{sim_args} {command_args}: {r.stderr}"
        assert r.returncode == status, what
        said = message.format(port=radio.path) if "{port}" in message else f"{radio.path}: {message}"
        assert f"kb300prog: {said}" in r.stderr.splitlines()[-1], what
        if status != 0 and command == "read":
            assert not os.path.exists(os.path.join(d, "out.rpd")), what
        assert leftovers(d) == [], what
        if "--hangup-after" in sim_args:
            # A radio that hangs up ends and takes its device along: it is
            # gone once the process has, which a loaded machine may delay.
            radio.proc.wait(TIMEOUT_S)
        else:
            assert stty_speed(radio.path) == "1200", f"{what}: the port's settings were not put back"


def test_each_fault_mode_gives_its_message_and_status(build):
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for f in [pool.submit(one_fault, build, *case) for case in FAULTS]:
            f.result()


def test_write_repeat_over_three_radios_with_a_log(build):
    """One port, three radios: the port is a link that the test points at the
    next radio before it answers the question, as a dealer changes cables."""
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as first, \
            Radio(build, "--wire-timing", "--silent", "--no-echo") as second, \
            Radio(build, "--wire-timing") as third:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        port = os.path.join(d, "ttyRADIO")
        os.symlink(first.path, port)
        proc = subprocess.Popen([program(build), "write", "set.rpd", "--port", port, "--repeat",
                                 "--log", "radios.csv", "--fast-link"], cwd=d,
                                stdin=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        said = []
        for answer, next_radio in (("\n", second), ("\n", third), ("q\n", None)):
            for line in proc.stderr:
                said.append(line.rstrip("\n"))
                if line.startswith("Connect the next radio"):
                    break
            assert said[-1] == "Connect the next radio and press Enter (q to stop)", said
            if next_radio:
                os.unlink(port)
                os.symlink(next_radio.path, port)
            proc.stdin.write(answer)
            proc.stdin.flush()
        said += [line.rstrip("\n") for line in proc.stderr]
        assert proc.wait(TIMEOUT_S) == 1, said
        assert first.dumped()[:812] == third.dumped()[:812] != bytes(812)
        assert "kb300prog: " + NOTHING_ECHOES.format(port=port) in said, said
        assert sum(1 for s in said if s.startswith(f"kb300prog: {port}: written and verified")) == 2

        with open(os.path.join(d, "radios.csv")) as f:
            rows = [line.rstrip("\n").split(",") for line in f]
        assert rows[0] == ["time", "port", "file", "result", "stopped_at", "seconds", "serial",
                           "backup", "read_again", "by_path", "sha256", "version", "user", "host"]
        assert [r[1:5] for r in rows[1:]] == [[port, "set.rpd", "verified", ""],
                                              [port, "set.rpd", "no answer", ""],
                                              [port, "set.rpd", "verified", ""]], rows
        for r in rows[1:]:
            assert len(r[0]) == 25 and r[0][10] == "T", r  # 2026-12-23T22:48:12+01:00
            assert float(r[5]) > 0


QUESTION = "Connect the next radio and press Enter (q to stop)"


class RepeatOnATerminal:
    """write --repeat to a radio on a pseudo-terminal, standard input another
    one, in a session of its own (so the terminal is not its controlling one,
    as under a service manager or a remote shell)."""

    def __init__(self, build, d, port):
        self.leader, self.follower = pty.openpty()
        self.modes = termios.tcgetattr(self.follower)
        self.proc = subprocess.Popen(
            [program(build), "write", "set.rpd", "--port", port, "--repeat", "--fast-link",
             "--no-verify"],
            cwd=d, stdin=self.follower, stderr=subprocess.PIPE, start_new_session=True)
        self.said = []
        self.err = b""

    def _lines(self, until):
        """Standard error's lines until until(line) or its end; a limit in time
        so that a program that waits for ever fails the test."""
        deadline = time.monotonic() + TIMEOUT_S
        fd = self.proc.stderr.fileno()
        while True:
            while b"\n" in self.err:
                line, self.err = self.err.split(b"\n", 1)
                self.said.append(line.decode())
                if until(self.said[-1]):
                    return True
            left = deadline - time.monotonic()
            assert left > 0, f"timed out: {self.said}"
            if select.select([fd], [], [], left)[0]:
                chunk = os.read(fd, 4096)
                if not chunk:
                    return False
                self.err += chunk

    def wait_question(self):
        assert self._lines(lambda line: line == QUESTION), f"no question: {self.said}"

    def echoed(self):
        """What the terminal shows of the keys typed: nothing without echo."""
        out = b""
        while select.select([self.leader], [], [], 0)[0]:
            try:
                out += os.read(self.leader, 1024)
            except OSError:
                break
        return out

    def end(self):
        self._lines(lambda line: False)
        status = self.proc.wait(TIMEOUT_S)
        for fd in (self.leader, self.follower):
            try:
                os.close(fd)
            except OSError:
                pass
        return status


def test_the_next_radio_question_takes_a_key_on_a_terminal(build):
    for last_key in (b"q", b"\x1b"):
        with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
            with open(os.path.join(d, "set.rpd"), "wb") as f:
                f.write(vhf_file_bytes(TWO_CHANNELS))
            t = RepeatOnATerminal(build, d, radio.path)
            t.wait_question()
            modes = termios.tcgetattr(t.follower)
            assert not modes[3] & (termios.ICANON | termios.ECHO), "still a line, echoed"
            os.write(t.leader, b"x")  # no answer: the question stays
            os.write(t.leader, b"\x1b[A")  # nor a cursor key, though it starts with Esc
            os.write(t.leader, b"\r")  # Enter, without a line end after it
            t.wait_question()
            os.write(t.leader, last_key)
            assert t.proc.wait(TIMEOUT_S) == 0, t.said
            assert t.echoed() == b""
            assert termios.tcgetattr(t.follower) == t.modes, "the terminal's modes not put back"
            assert t.end() == 0
            assert t.said.count(QUESTION) == 2, t.said
            assert sum(1 for s in t.said if ": written, serial" in s) == 2, t.said


def test_an_ending_signal_at_the_question_ends_interrupted(build):
    """Whatever the terminal does next: here it hangs up just after the
    signal, which ends the read as well."""
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP) * 2:
            t = RepeatOnATerminal(build, d, radio.path)
            t.wait_question()
            os.close(t.follower)
            t.proc.send_signal(sig)
            os.close(t.leader)
            assert t.end() == 1, (sig, t.said)
            assert t.said[-1] == "kb300prog: interrupted", (sig, t.said)
        # The terminal stays: its modes are put back.
        t = RepeatOnATerminal(build, d, radio.path)
        t.wait_question()
        t.proc.send_signal(signal.SIGINT)
        assert t.proc.wait(TIMEOUT_S) == 1
        assert termios.tcgetattr(t.follower) == t.modes
        t.end()


def test_several_ports_write_side_by_side(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as a, \
            Radio(build, "--wire-timing") as b, \
            Radio(build, "--wire-timing", "--answer-limit", "21") as c:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        start = time.monotonic()
        r = run(build, "write", "set.rpd", "--port", a.path, "--port", b.path, "--port", c.path,
                "--port", "sim:sim.mem", "--log", "log.csv", "--fast-link", cwd=d)
        took = time.monotonic() - start
        assert r.returncode == 1, r.stderr
        # Each radio as fast as alone: one write and one read with the fast link.
        assert took < 9, took
        assert a.dumped()[:812] == b.dumped()[:812]
        with open(os.path.join(d, "sim.mem"), "rb") as f:
            assert f.read()[:812] == a.dumped()[:812]
        lines = r.stderr.splitlines()
        for path in (a.path, b.path, "sim:sim.mem"):
            assert any(s.startswith(f"kb300prog: {path}: written and verified") for s in lines), lines
        assert any(s.startswith(f"kb300prog: {c.path}: stopped at 00") for s in lines), lines
        with open(os.path.join(d, "log.csv")) as f:
            rows = [line.split(",") for line in f.read().splitlines()[1:]]
        assert [(row[1], row[3], row[4][:2]) for row in rows] == [
            (a.path, "verified", ""), (b.path, "verified", ""), (c.path, "stopped", "00"),
            ("sim:sim.mem", "verified", "")], rows


def test_an_ending_signal_stops_at_the_next_block(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing",
                                                   memory=PROGRAMMED) as radio:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        subprocess.run(["stty", "-F", radio.path, "1200"], check=True)
        for command, file in (("write", "set.rpd"), ("read", "out.rpd")):
            proc = subprocess.Popen([program(build), command, file, "--port", radio.path], cwd=d,
                                    stderr=subprocess.PIPE, text=True)
            deadline = time.monotonic() + TIMEOUT_S
            while sum(1 for h in list(radio.heard) if h.startswith(command[0:4])) < 40:
                assert time.monotonic() < deadline, radio.heard[-5:]
                time.sleep(0.02)
            proc.send_signal(signal.SIGTERM)
            err = proc.communicate(timeout=TIMEOUT_S)[1]
            assert proc.returncode == 1, err
            assert f"kb300prog: {radio.path}: interrupted, stopped at " in err, err
            heard = len(radio.heard)
            time.sleep(0.3)
            assert len(radio.heard) == heard, "requests after the program ended"
            assert stty_speed(radio.path) == "1200"
        assert not os.path.exists(os.path.join(d, "out.rpd"))
        assert leftovers(d) == []


def test_progress_on_a_terminal_and_ctrl_c(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing",
                                                   memory=PROGRAMMED) as radio:
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        # From a shell that stays, so that the pane keeps what was written.
        command = f"{program(build)} write set.rpd --port {radio.path}"
        with Session(build, command=tmuxlib.staying_shell(command), cwd=d) as s:
            s.wait_text(f"{radio.path}: writing 000000  block ", row=1)
            s.wait_text(" of 203 ", row=1)
            s.wait_until(lambda: "left" in s.screen()[0], 5, "the time left")
            s.wait_text(f"{radio.path}: verifying 000000  block ", row=1, timeout=TIMEOUT_S)
            s.wait_text(f"kb300prog: {radio.path}: written and verified, serial 000000 (",
                        timeout=TIMEOUT_S)
            s.wait_text("status 0", row=3)
            # One status line, redrawn in place, then the outcome below it.
            shown = [line.rstrip() for line in s.screen() if line.strip()]
            assert len(shown) == 3, shown
            assert shown[0].startswith(f"{radio.path}: verified, serial 000000  0:"), shown
        # The shell outlives Ctrl+C, which reaches it too.
        command = f"trap : INT; {program(build)} read out.rpd --port {radio.path}"
        with Session(build, command=tmuxlib.staying_shell(command), cwd=d) as s:
            s.wait_text(f"{radio.path}: reading  block ", row=1)
            s.send("C-c")
            s.wait_text(f"kb300prog: {radio.path}: interrupted, stopped at ", row=2,
                        timeout=TIMEOUT_S)
            s.wait_text("status 1", row=3)
        assert not os.path.exists(os.path.join(d, "out.rpd"))


# Arguments, and what standard error must hold.
USAGE_ERRORS = [
    (["frobnicate"], "unknown command 'frobnicate'"),
    (["frobnicate", "set.rpd"], "set.rpd"),
    (["read"], "OUT.RPD is missing"),
    (["write", "--port", "sim"], "IN.RPD is missing"),
    (["verify"], "IN.RPD is missing"),
    (["write", "set.rpd", "stray"], "unexpected argument 'stray'"),
    (["a.rpd", "b.rpd"], "b.rpd"),
    (["--version", "--bogus"], "--bogus"),
    (["read", "out.rpd", "--port", "sim", "--port", "sim:x"], "one --port only"),
    (["report"], "IN.RPD is missing"),
    (["report", "set.rpd", "-o", "r.prn", "--printer", "lp"], "-o and --printer: choose one"),
    (["--printer", "lp", "report", "set.rpd", "-o", "r.prn"], "-o and --printer: choose one"),
    (["report", "set.rpd", "--customer", "x" * 21], "--customer takes at most 20 characters"),
    (["report", "set.rpd", "--printed-by", "a\x1bb"], "--printed-by holds a control character"),
    (["write", "set.rpd", "--serial", "12a"],
     "--serial is keep or a number of one to six digits, not '12a'"),
    (["write", "set.rpd", "--serial", "1234567"], "--serial is keep or a number"),
    (["write", "set.rpd", "--serial", ""],
     "--serial is keep or a number of one to six digits, not ''"),
    (["verify", "set.rpd", "--serial", "000001"], "verify takes --serial keep, not '000001'"),
    (["read", "out.rpd", "--serial", "keep"], "--serial"),
    (["read", "out.rpd", "--backup", "dir"], "--backup"),
    (["write", "set.rpd", "--port", "COM3"],
     "--port COM3: only COM1 and COM2 are mapped; give a device path"),
]


def test_usage_errors(build):
    with tempfile.TemporaryDirectory() as d:
        for args, named in USAGE_ERRORS:
            r = run(build, *args, cwd=d)
            assert r.returncode == 2, (args, r.stderr)
            assert r.stderr.startswith("kb300prog: ") and named in r.stderr, (args, r.stderr)
            assert "usage: kb300prog" in r.stderr and r.stdout == "", (args, r.stderr)


def test_help_and_version_whatever_the_environment(build):
    with tempfile.TemporaryDirectory() as d:
        loud = {"KB300_SOUND": "loud"}
        for args in (["--version"], ["--help"], ["-h"], ["write", "--help"]):
            r = run(build, *args, cwd=d, env=loud)
            assert (r.returncode, r.stderr) == (0, ""), (args, r.stderr)
        assert run(build, "--version", cwd=d, env=loud).stdout == "kb300prog 1.31\n"
        assert "-h,--help" in run(build, "--help", cwd=d).stdout
        r = run(build, "read", "x.rpd", cwd=d, env=loud)
        assert r.returncode == 2 and "KB300_SOUND" in r.stderr, r.stderr
        sim = os.path.join(os.path.abspath(build), "kb300-radiosim")
        r = subprocess.run([sim, "--version"], capture_output=True, text=True)
        assert (r.returncode, r.stdout) == (0, "kb300-radiosim 1.31\n")
        assert subprocess.run([sim, "--version", "--bogus"], capture_output=True).returncode == 2


def test_file_errors_exit_with_status_three(build):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "not.rpd"), "w") as f:
            f.write("PC PROGRAMMER DATA FOR RADIO\r\n")
        cases = [(["write", "missing.rpd"], "missing.rpd: No such file or directory"),
                 (["verify", "not.rpd"], "not.rpd: not a programming file"),
                 (["missing.rpd"], "missing.rpd: No such file or directory"),
                 (["write", "not.rpd", "--log", "no/such/log.csv"], "not.rpd"),
                 # Known before the radio is read.
                 (["read", "no/such/out.rpd", "--port", "sim"],
                  "no/such/out.rpd: No such file or directory")]
        for args, said in cases:
            r = run(build, *args, cwd=d)
            assert r.returncode == 3 and said in r.stderr, (args, r.stderr)
        with open(os.path.join(d, "ok.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        r = run(build, "write", "ok.rpd", "--port", "sim", "--log", "no/such/log.csv", cwd=d)
        assert r.returncode == 3 and "no/such/log.csv: No such file or directory" in r.stderr


def start_editor_with(build, *args, cwd):
    s = Session(build, ["--sound", "none", *args], cwd=cwd)
    s.wait_text(" Press any key to continue... ")
    s.send("Space")
    return s


def test_the_editor_opens_a_file_at_start_and_saves_it_unchanged(build):
    with tempfile.TemporaryDirectory() as d:
        # A file as a read leaves it (a new set's empty channels change on opening).
        os.makedirs(os.path.join(d, "fleet"))
        with open(os.path.join(d, "radio.mem"), "wb") as f:
            f.write(PROGRAMMED)
        r = run(build, "read", "fleet/set.rpd", "--port", "sim:radio.mem", "--fast-link", cwd=d)
        assert r.returncode == 0, r.stderr
        path = os.path.join(d, "fleet", "set.rpd")
        with open(path, "rb") as f:
            want = f.read()
        os.utime(path, (0, 0))
        with start_editor_with(build, "fleet/set.rpd", cwd=d) as s:
            s.wait_text("[ C:\\fleet\\set.rpd ]", row=2)
            s.wait_text("150.0250MHz         NO        ___.____MHz", row=6)
            s.wait_text("151.5000MHz         NO        151.5000MHz", row=8)
            assert s.find_text(" Select Frequency Band ") is None
            s.wait_text("F7 Up Load", row=25)
            s.send("M-s")
            s.wait_until(lambda: os.stat(path).st_mtime > 0, 5, "the file to be saved")
            with open(path, "rb") as f:
                assert f.read() == want

        # Not a programming file: the message, then the band window as ever.
        with open(os.path.join(d, "bad.rpd"), "w") as f:
            f.write("hello")
        with start_editor_with(build, os.path.join(d, "bad.rpd"), cwd=d) as s:
            s.wait_text("  Invalid File !")
            s.send("Space")
            s.wait_text(" Select Frequency Band ")
            s.send("Enter")
            s.wait_text("[ C:\\UNTITLED.RPD ]", row=2)

        # A file no drive holds is refused before the screen starts.
        elsewhere = tempfile.mkdtemp()
        try:
            with open(os.path.join(elsewhere, "x.rpd"), "wb") as f:
                f.write(want)
            r = run(build, "--drive", "E=" + d, "--drive", "D=" + d,
                    os.path.join(elsewhere, "x.rpd"), cwd=d)
            assert r.returncode == 2 and "--drive" in r.stderr, r.stderr
        finally:
            os.unlink(os.path.join(elsewhere, "x.rpd"))
            os.rmdir(elsewhere)


def test_report_gives_the_bytes_print_all_sends(build):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "radio.mem"), "wb") as f:
            f.write(PROGRAMMED)
        assert run(build, "read", "set.rpd", "--port", "sim:radio.mem", "-q", cwd=d).returncode == 0
        printed = os.path.join(d, "print-all.prn")
        with start_editor_with(build, "--printer", printed, "set.rpd", cwd=d) as s:
            s.wait_text("[ C:\\set.rpd ]", row=2)
            s.send("F1")
            s.wait_text(" Print all", col=3, row=8)
            s.type("p")
            s.wait_text(" Customer Info", col=34, row=6)
            s.type("ACME Taxi")
            s.send("Enter")
            s.type("J. Smith")
            s.send("Enter")
            s.wait_gone(" Customer Info")
            s.wait_until(lambda: os.path.exists(printed), 5, "the report to be printed")
        with open(printed, "rb") as f:
            want = f.read()

        names = ["--customer", "ACME Taxi", "--printed-by", "J. Smith"]
        r = run(build, "report", "set.rpd", *names, "-o", "report.prn", cwd=d)
        assert r.returncode == 0 and r.stderr == "kb300prog: the report of set.rpd is in report.prn\n"
        with open(os.path.join(d, "report.prn"), "rb") as f:
            assert f.read() == want
        r = subprocess.run([program(build), "report", "set.rpd", *names, "-o", "-"], cwd=d,
                           capture_output=True, timeout=TIMEOUT_S)
        assert (r.returncode, r.stdout) == (0, want)
        r = run(build, "report", "set.rpd", *names, "--printer", "printer.prn", cwd=d)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(d, "printer.prn"), "rb") as f:
            assert f.read() == want
        r = run(build, "report", "set.rpd", "--printer", d, cwd=d)
        assert r.returncode == 3 and f"printer {d}: " in r.stderr, r.stderr


def test_the_editor_on_the_simulated_radio(build):
    """A new user tries Down Load and Up Load without a radio."""
    with tempfile.TemporaryDirectory() as d:
        with start_editor_with(build, "--com1", "sim:radio.mem", cwd=d) as s:
            s.wait_text(" Select Frequency Band ")
            s.send("Enter")
            s.wait_text("[ C:\\UNTITLED.RPD ]", row=2)
            s.type("1500250")
            s.send("Enter")
            s.send("F8")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_text(" Working         : Complete          ", col=22, row=10, timeout=TIMEOUT_S)
            s.send("Space")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("n")
            s.wait_text("F7 Up Load", row=25)
            with open(os.path.join(d, "radio.mem"), "rb") as f:
                assert f.read()[16:24] == image_bytes({0: ("150.0250", "___.____")})[16:24]


def test_install_puts_both_programs_their_manual_pages_and_the_completion(build):
    with tempfile.TemporaryDirectory() as prefix:
        r = subprocess.run(["cmake", "--install", os.path.abspath(build), "--prefix", prefix],
                           capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        completion = os.path.join(prefix, "share", "bash-completion", "completions", "kb300prog")
        with open(completion) as f:
            assert f.read() == run(build, "completion", "bash", cwd=prefix).stdout
        for name in ("kb300prog", "kb300-radiosim"):
            assert os.access(os.path.join(prefix, "bin", name), os.X_OK), name
            page = os.path.join(prefix, "share", "man", "man1", name + ".1.gz")
            assert os.path.isfile(page), page
            if shutil.which("man"):
                r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                   text=True, env={**os.environ, "MANWIDTH": "80"})
                assert r.returncode == 0 and r.stderr == "", (name, r.stderr)
                assert "EXIT STATUS" in r.stdout, name
        r = subprocess.run([os.path.join(prefix, "bin", "kb300prog"), "--version"],
                           capture_output=True, text=True)
        assert r.stdout == "kb300prog 1.31\n"


if __name__ == "__main__":
    tmuxlib.main()
