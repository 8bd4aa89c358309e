#!/usr/bin/env python3
"""The radio link in a real terminal, against kb300-radiosim on a
pseudo-terminal: channels written with F8 reach the radio's memory byte for
byte and a fresh program reads them back with F7; an adaptor pulled out in
the middle of a read or a write ends it at once and says so, the set as it
was; a port that cannot be opened is reported with the device and the
system's reason, one that another program holds or that only a group may
open with what to do, one that is no serial device or the program's own
terminal is refused in words.

The tests run as root, and root opens any device whatever its file mode, so
the port that cannot be opened is a path that fails for root too: a missing
device and a directory."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

import tmuxlib
from port_tree import PortLock, PortTree
from radio import Radio, image_bytes, stty_speed
from tmuxlib import Session, enter_two_channels

TRANSFER_S = 15  # a full transfer with the 10 ms steps takes about 4.3 s


def start_program(build, *args, wrap=False, env=None, command=None, cwd=None):
    """The program past its logo and band window: with args, or as command."""
    s = Session(build, ["--sound", "none", *args], wrap=wrap, env=env, command=command, cwd=cwd)
    s.wait_text(" Press any key to continue... ")
    s.send("Space")
    s.wait_text(" Select Frequency Band ")
    s.send("Enter")
    s.wait_gone(" Select Frequency Band ")
    s.wait_text("[ C:\\UNTITLED.RPD ]", row=2)
    return s


TWO_CHANNELS = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}


def expect_stopped_at_the_last_block(s, radio, request):
    """Once the simulator has hung up: the state line says at once (within
    1.5 s) that the transfer stopped at the block the radio heard last, or at
    the next one. Which block that is depends on how many requests came
    before the hang-up, and a loaded machine makes the link check or a block
    go again."""
    gone = time.monotonic()
    radio.finish()
    last = [line for line in radio.heard if line.startswith(request + " ")][-1]
    block = int(last.split()[1].rstrip(":"), 16)
    states = {f" Working         : Stopped at {a:04X} H " for a in (block, block + 4)}
    s.wait_until(lambda: s.text_at(22, 10, 37) in states, 1.5,
                 f"one of {sorted(states)} at column 22 row 10")
    assert time.monotonic() - gone < 1.5


def test_write_then_read_back(build):
    with Radio(build) as radio:
        with start_program(build, "--com1", radio.path) as s:
            enter_two_channels(s)
            s.send("F8")
            s.wait_text("                     - Down Load -                      ", col=12, row=8)
            s.send("y")
            s.wait_text(" Working         : Complete          ", col=22, row=10, timeout=TRANSFER_S)
            s.wait_text("   End   :          Press any key      ", col=21, row=14)
            assert s.text_at(22, 9, 23) == " Sending Address : 317H"
            s.send("Space")
            s.wait_text("Are you ready ? (Y/N)")  # the next radio
            s.send("n")
            s.wait_gone("Are you ready ? (Y/N)")
            s.wait_text("F7 Up Load", row=25)

        want = image_bytes(TWO_CHANNELS) + bytes(1024 - 812)
        got = radio.dumped()
        assert got == want, [(k, got[k], want[k]) for k in range(1024) if got[k] != want[k]][:10]

        # A fresh program reads the radio into its grid.
        with start_program(build, "--com1", radio.path) as s:
            assert s.find_text("150.0250MHz") is None
            s.send("Down")  # F7 from channel 2: the read set starts at channel 1
            s.wait_until(lambda: s.cursor()[:2] == (20, 8), 2, "the cursor on channel 2")
            s.send("F7")
            s.wait_text("                      - Up Load -                       ", col=12, row=8)
            s.send("y")
            s.wait_text(" Up Load ", col=38, row=6)
            # The last block is read twice, then the program waits for a key.
            s.wait_until(lambda: radio.count("read 0328") == 2, TRANSFER_S, "the last block read")
            s.wait_text(" Reading Address : 317H", col=22, row=9)
            # The end shows: the state line says how the read went, the hint
            # line gave way to the end line, in the Down Load's colours (cyan
            # on light blue is blinking cyan on blue, as on the PC).
            s.wait_text(" Working         : Complete          ", col=22, row=10)
            s.wait_text("   End   :          Press any key      ", col=21, row=14)
            end_line = s.cells()[13]
            looks = [(tmuxlib.pc_colour(c.fg), tmuxlib.pc_colour(c.bg), "blink" in c.attrs)
                     for c in (end_line[20], end_line[27], end_line[28])]
            assert looks == [(3, 1, True), (3, 1, True), (3, 1, False)], looks
            s.send("Space")
            s.wait_text("150.0250MHz         NO        ___.____MHz", row=6)
            s.wait_text("151.5000MHz         NO        151.5000MHz", row=8)
            assert s.find_text("System Error") is None
            assert s.find_text("[ C:\\UNTITLED.RPD ]", row=2)
            s.wait_text("F7 Up Load  F8 Down Load", row=25)
            s.wait_until(lambda: s.cursor()[:2] == (20, 6), 2, "the cursor on channel 1")


def test_fast_link_transfers_use_little_cpu(build):
    with Radio(build, "--wire-timing") as radio:
        with start_program(build, "--com1", radio.path, "--fast-link") as s:
            enter_two_channels(s)
            pid = s.program_pid()
            for command, done in (("F8", lambda: radio.count("write 0328: 00 00 00 FF") == 1),
                                  ("F7", lambda: radio.count("read 0328") == 2)):
                s.send(command)
                s.wait_text("Are you ready ? (Y/N)")
                cpu, wall = tmuxlib.cpu_ns(pid), time.monotonic()
                s.send("y")
                s.wait_until(done, TRANSFER_S, f"the end of {command}")
                cpu, wall = tmuxlib.cpu_ns(pid) - cpu, time.monotonic() - wall
                assert wall < 8.0, f"{command} took {wall:.2f} s"
                assert cpu / 1e9 < 0.05 * wall, f"{command}: {cpu / 1e6:.1f} ms of CPU in {wall:.2f} s"
                s.send("Space")
                if command == "F8":
                    s.wait_text("Are you ready ? (Y/N)")
                    s.send("n")
                s.wait_gone(" Up Load ", col=38, row=6)
                s.wait_gone(" Down Load ", col=37, row=6)
            s.wait_text("151.5000MHz         NO        151.5000MHz", row=8)
            assert s.find_text("System Error") is None
        assert radio.dumped()[:812] == image_bytes(TWO_CHANNELS)


def test_esc_stops_a_transfer_between_blocks(build):
    with Radio(build) as radio:
        with start_program(build, "--com1", radio.path) as s:
            before = s.screen()
            s.send("F8")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_until(lambda: sum(1 for l in list(radio.heard) if l.startswith("write")) >= 30,
                         TRANSFER_S, "some blocks written")
            s.send("Escape")
            s.wait_text(" Working         : Cancelled         ", col=22, row=10)
            written = sum(1 for l in list(radio.heard) if l.startswith("write"))
            assert written < 203, written
            s.send("Space")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("n")
            s.wait_until(lambda: s.screen() == before, 2, "the screen as it was")

            s.send("F7")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_until(lambda: radio.count("read 0040") == 2, TRANSFER_S, "some blocks read")
            s.send("Escape")
            radio.wait_quiet(s)  # the read has stopped and waits for its key
            s.send("Space")
            s.wait_text(" Up Load cancelled. ", row=12)
            s.send("Space")
            s.wait_until(lambda: s.screen() == before, 2, "the screen as it was")
            assert radio.count("read 0328") == 0


def test_an_ending_signal_in_a_transfer_closes_the_port_first(build):
    # The port's own settings before the program opens it, to see them put back.
    with Radio(build) as radio:
        subprocess.run(["stty", "-F", radio.path, "1200"], check=True)
        with start_program(build, "--com1", radio.path, wrap=True) as s:
            s.send("F8")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_until(lambda: sum(1 for l in list(radio.heard) if l.startswith("write")) >= 20,
                         TRANSFER_S, "some blocks written")
            assert stty_speed(radio.path) == "9600"
            os.kill(s.program_pid(), signal.SIGTERM)
            result = s.wrapped_result()
            assert result["status"] == 128 + signal.SIGTERM, result
            assert result["tty_after"] == result["tty_before"]
            assert stty_speed(radio.path) == "1200", "the port's settings were not put back"
            heard = len(radio.heard)
            time.sleep(0.3)
            assert len(radio.heard) == heard, "requests after the program ended"


def test_an_adaptor_pulled_out_mid_read_changes_nothing(build):
    # The link check and 99 read requests are answered, then the simulator
    # hangs up its line, as a USB adaptor does when it is pulled out.
    programmed = image_bytes(TWO_CHANNELS) + bytes(1024 - 812)
    with Radio(build, "--hangup-after", "100", memory=programmed) as radio:
        with start_program(build, "--com1", radio.path) as s:
            s.type("1520000")
            s.send("Enter")
            s.wait_text("152.0000MHz", row=6)
            before = s.screen()
            s.send("F7")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_until(lambda: radio.proc.poll() is not None, TRANSFER_S, "the radio to hang up")
            # At once: no nine attempts of two requests of 200 ms for the block
            # (on an idle machine the block at 00C4 H).
            expect_stopped_at_the_last_block(s, radio, "read")
            s.wait_text("   End   :          Press any key      ", col=21, row=14)
            s.send("Space")
            s.wait_text(f" {radio.path}: the adaptor was disconnected ", row=12)
            s.wait_text(" System Error ", col=33, row=10)
            s.send("Space")
            s.wait_gone(" System Error ")
            s.wait_until(lambda: s.screen() == before, 2, "the screen as it was")
            assert s.find_text("150.0250MHz") is None
        assert radio.dumped() == programmed


def test_an_adaptor_pulled_out_mid_write_ends_the_command(build):
    with Radio(build, "--hangup-after", "61") as radio:
        with start_program(build, "--com1", radio.path) as s:
            enter_two_channels(s)
            before = s.screen()
            s.send("F8")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_until(lambda: radio.proc.poll() is not None, TRANSFER_S, "the radio to hang up")
            expect_stopped_at_the_last_block(s, radio, "write")  # idle: 00F0 H
            s.wait_text("   End   :          Press any key      ", col=21, row=14)
            s.send("Space")
            s.wait_text(f" {radio.path}: the adaptor was disconnected ", row=12)
            s.send("Space")
            # No next radio is asked for: the adaptor is gone.
            s.wait_gone(" System Error ")
            s.wait_until(lambda: s.screen() == before, 2, "the screen as it was")
            assert s.find_text("Are you ready ? (Y/N)") is None
        # One Down Load: its link check (tried again if the answer came late), then blocks.
        first_block = next(k for k, line in enumerate(radio.heard) if line.startswith("write"))
        assert radio.count("link check") == radio.heard[:first_block].count("link check") >= 1


def test_a_port_another_program_holds_is_refused_before_anything_is_sent(build):
    with Radio(build) as radio:
        with PortLock(radio.path) as lock:
            with start_program(build, "--com1", radio.path) as s:
                expect_port_refused(s, f" {radio.path}: in use by python3 (pid {lock.proc.pid}) ")
        time.sleep(0.2)
        assert radio.heard == []


def test_a_serial_port_for_its_group_names_the_group_to_join(build):
    """Root opens any device, so as root the program runs as nobody, on the
    simulator's terminal set up as a distribution sets up a serial port."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() == 0 and setpriv is None:
        print("skipped: running as root without setpriv")
        return
    if os.geteuid() != 0:
        print("skipped: needs root to give the device to the dialout group")
        return
    with Radio(build) as radio, tempfile.TemporaryDirectory(prefix="kb-e2e-perm-") as directory:
        os.chmod(directory, 0o755)
        os.chown(radio.path, 0, 20)  # group dialout
        os.chmod(radio.path, 0o660)
        command = [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                   os.path.join(os.path.abspath(build), "kb300prog"), "--sound", "none",
                   "--com1", radio.path]
        with start_program(build, command=command, cwd=directory) as s:
            expect_port_refused(s, f" {radio.path}: permission denied; join the dialout group ")
        assert radio.heard == []


def expect_port_refused(s, message):
    """F7 and F8 each show message in the message window, and nothing else
    changes on the screen."""
    before = s.screen()
    for command in ("F7", "F8"):
        s.send(command)
        s.wait_text("Are you ready ? (Y/N)")
        s.send("y")
        s.wait_text(message, row=12)
        s.wait_text(" System Error ", col=33, row=10)
        s.send("Space")
        # Down Load does not ask for the next radio after this.
        s.wait_gone(" System Error ")
        s.wait_until(lambda: s.screen() == before, 2, "the screen as it was")


def test_a_port_that_cannot_be_opened_is_reported(build):
    with tempfile.TemporaryDirectory(prefix="kb-e2e-notatty-") as directory:
        regular, fifo = os.path.join(directory, "ttyS0"), os.path.join(directory, "fifo")
        with open(regular, "w") as f:
            f.write("not a port")
        os.mkfifo(fifo)
        with PortTree() as tree:
            tree.built_in_port("ttyS0")
            tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART")
            # A missing device names the ports there are.
            with start_program(build, "--com1", "/dev/ttyUSB9", env=tree.env()) as s:
                expect_port_refused(s, " /dev/ttyUSB9: not found; serial ports: ttyS0, ttyUSB0 ")
        for device, reason in [(directory, "Is a directory"),
                               (regular, "not a serial device"),
                               (fifo, "not a serial device"),
                               ("/dev/zero", "not a serial device"),
                               # The link would write on the screen and read the keys.
                               ("/dev/tty", "the terminal this program runs in")]:
            with start_program(build, "--com1", device) as s:
                expect_port_refused(s, f" {device}: {reason} ")
        with open(regular) as f:
            assert f.read() == "not a port"


def test_the_programs_own_terminal_by_its_name_is_refused(build):
    program = os.path.join(os.path.abspath(build), "kb300prog")
    command = ["sh", "-c", f'exec {program} --sound none --com1 "$(tty)"']
    with Session(build, command=command) as s:
        s.wait_text(" Press any key to continue... ")
        own = os.readlink(f"/proc/{s.program_pid()}/fd/0")
        assert own.startswith("/dev/pts/"), own
        s.send("Space")
        s.wait_text(" Select Frequency Band ")
        s.send("Enter")
        s.wait_gone(" Select Frequency Band ")
        expect_port_refused(s, f" {own}: the terminal this program runs in ")


def test_a_device_without_permission_shows_the_reason(build):
    """Root opens any device, so as root the program runs as nobody."""
    setpriv = shutil.which("setpriv")
    if os.geteuid() == 0 and setpriv is None:
        print("skipped: running as root without setpriv")
        return
    with tempfile.TemporaryDirectory(prefix="kb-e2e-perm-") as directory:
        os.chmod(directory, 0o755)
        device = os.path.join(directory, "ttyS9")
        with open(device, "w"):
            pass
        os.chmod(device, 0o600)
        program = os.path.join(os.path.abspath(build), "kb300prog")
        command = [program, "--sound", "none", "--com1", device]
        if os.geteuid() == 0:
            command = [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
        with start_program(build, command=command, cwd=directory) as s:
            s.send("F7")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("y")
            s.wait_text(f" {device}: Permission denied ", row=12)
            s.send("Space")
            s.wait_gone(" System Error ")


def test_the_simulator_on_a_given_device_and_its_options(build):
    sim = os.path.join(os.path.abspath(build), "kb300-radiosim")
    r = subprocess.run([sim, "--help"], capture_output=True, text=True)
    assert r.returncode == 0
    for option in ("--device", "--memory", "--wire-timing", "--write-ms", "--silent", "--no-echo",
                   "--answer-limit", "--hangup-after", "--extra-byte", "--wrong-first",
                   "--noise", "--flip", "--drop", "--bounce", "--seed", "--verbose"):
        assert option in r.stdout, option
    assert subprocess.run([sim, "--bogus"], capture_output=True).returncode == 2
    for bad in (["--noise", "2"], ["--flip", "1.5"], ["--drop", "-0.1"], ["--bounce", "300"],
                ["--bounce", "4000:300"], ["--seed", "x"]):
        r = subprocess.run([sim, *bad], capture_output=True, text=True)
        assert r.returncode == 2 and f"bad value for {bad[0]}" in r.stderr, (bad, r.stderr)
    r = subprocess.run([sim, "--device", "/nonexistent/ttyS9"], capture_output=True, text=True)
    assert r.returncode == 1 and "No such file or directory" in r.stderr

    # On a device (one end of a pseudo-terminal pair), then SIGTERM: the memory is written.
    master, slave = os.openpty()
    with tempfile.TemporaryDirectory() as d:
        memory = os.path.join(d, "m")
        proc = subprocess.Popen([sim, "--device", os.ttyname(slave), "--memory", memory],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            assert proc.stdout.readline().strip() == os.ttyname(slave)
            os.write(master, bytes([0x56, 0x57, 0x00, 0x08, 1, 2, 3, 4]))
            got = b""
            deadline = time.monotonic() + 5
            while len(got) < 2 + 11 and time.monotonic() < deadline:
                got += os.read(master, 64)
            assert got == bytes([0x56, 0x11, 0x57, 0, 8, 1, 2, 3, 4, 1, 2, 3, 4]), got.hex()
        finally:
            proc.terminate()
            assert proc.wait(5) == 0
        with open(memory, "rb") as f:
            assert f.read() == bytes(8) + bytes([1, 2, 3, 4]) + bytes(1012)
    os.close(master)
    os.close(slave)


def test_the_simulators_poor_line_flips_a_bit_of_every_byte_at_flip_1(build):
    with Radio(build, "--flip", "1", "--seed", "5") as radio:
        fd = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        try:
            os.write(fd, bytes([0x52, 0x00, 0x10]))
            got = b""
            deadline = time.monotonic() + 5
            while len(got) < 7 and select.select([fd], [], [], deadline - time.monotonic())[0]:
                got += os.read(fd, 64)
        finally:
            os.close(fd)
        # The echo and the four bytes of a blank memory, each one bit off.
        sent = bytes([0x52, 0x00, 0x10, 0, 0, 0, 0])
        assert len(got) == 7, got.hex()
        assert all(bin(a ^ b).count("1") == 1 for a, b in zip(got, sent)), got.hex()


if __name__ == "__main__":
    tmuxlib.main()
