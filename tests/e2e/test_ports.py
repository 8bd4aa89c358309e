#!/usr/bin/env python3
"""The command line on a bench: the serial ports listed from a fake /sys and
/dev; one program per port (another program's lock, a second program, the
same device named twice, a port that cannot be had among several); the
refusals with what to do (permission, a missing device); an adaptor pulled
out mid-transfer; the fast link's refusal of a byte too many; --port auto;
the simulator's latency timer."""

import json
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import time

import tmuxlib
from expected_image import vhf_file_bytes
from port_tree import PortLock, PortTree
from radio import Radio, image_bytes

TWO_CHANNELS = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
PROGRAMMED = image_bytes(TWO_CHANNELS) + bytes(1024 - 812)
TIMEOUT_S = 30
IN_USE = "in use by another program"
BY_PATH = "pci-0000:00:14.0-usb-0:2:1.0-port0"


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def run(build, *args, cwd, env=None, prefix=()):
    return subprocess.run([*prefix, program(build), *args], cwd=cwd, capture_output=True,
                          text=True, timeout=TIMEOUT_S, env={**os.environ, **(env or {})})


def set_file(d):
    with open(os.path.join(d, "set.rpd"), "wb") as f:
        f.write(vhf_file_bytes(TWO_CHANNELS))


def as_nobody():
    """The command prefix that runs a program as an unprivileged user (the
    tests run as root, which opens any device); None when there is no way."""
    if os.geteuid() != 0:
        return ()
    setpriv = shutil.which("setpriv")
    return None if setpriv is None else (setpriv, "--reuid=nobody", "--regid=nogroup",
                                         "--clear-groups")


def dialout_only(path):
    """The device as a distribution ships a serial port: root's, group
    dialout, read and write for both."""
    os.chown(path, 0, 20)
    os.chmod(path, 0o660)


def test_ports_lists_each_port_with_what_decides_its_use(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree:
        r = run(build, "ports", cwd=d, env=tree.env())
        assert (r.returncode, r.stdout) == (1, ""), r
        assert r.stderr == "kb300prog: no serial ports found\n"

        master, slave = os.openpty()
        pty = os.ttyname(slave)
        os.close(slave)
        try:
            usb = tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", node=pty,
                                by_id="usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                                by_path=BY_PATH)
            builtin = tree.built_in_port("ttyS0")
            by_id = os.path.join(tree.root, "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")
            by_path = os.path.join(tree.root, "dev/serial/by-path", BY_PATH)
            r = run(build, "ports", cwd=d, env=tree.env())
            assert r.returncode == 0, r.stderr
            assert r.stdout.splitlines() == [
                f"{builtin}  serial  you may open it  free",
                f'{usb}  {by_id}  {by_path}  ftdi_sio  USB 0403:6001 "FT232R USB UART"  '
                "you may open it  free",
            ], r.stdout

            with PortLock(pty) as lock:
                r = run(build, "ports", cwd=d, env=tree.env())
                assert r.stdout.splitlines()[1].endswith(f"in use by python3 (pid {lock.proc.pid})"), \
                    r.stdout
                # The same for a script: one object per port.
                r = run(build, "ports", "--json", cwd=d, env=tree.env())
            assert (r.returncode, r.stderr) == (0, ""), r
            ports = [json.loads(line) for line in r.stdout.splitlines()]
            assert [p["device"] for p in ports] == [builtin, usb], ports
            assert (ports[1]["by_id"], ports[1]["by_path"], ports[1]["usb_id"]) == (
                by_id, by_path, "0403:6001"), ports[1]
            assert ports[0]["by_path"] is None and ports[0]["holders"] == [], ports[0]
            assert ports[1]["holders"] == [{"name": "python3", "pid": lock.proc.pid, "how": "locked",
                                            "lock_file": None}], ports[1]

            nobody = as_nobody()
            if nobody is not None:
                dialout_only(pty)
                r = run(build, "ports", cwd=d, env=tree.env(), prefix=nobody)
                assert r.returncode == 0, r.stderr
                assert "  permission denied (group dialout)  free" in r.stdout.splitlines()[1], r.stdout
        finally:
            os.close(master)


def test_one_program_per_port(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree, \
            Radio(build, "--wire-timing") as radio:
        set_file(d)
        env = tree.env()

        # Another program's lock: refused at once, nothing sent.
        with PortLock(radio.path) as lock:
            r = run(build, "write", "set.rpd", "--port", radio.path, cwd=d, env=env)
        assert r.returncode == 1, r.stderr
        assert r.stderr.splitlines() == [
            f"kb300prog: {radio.path}: {IN_USE} (python3, pid {lock.proc.pid})"], r.stderr
        assert radio.heard == []

        # The same device by another name, among several ports: no radio is written.
        other = os.path.join(d, "ttyRADIO")
        os.symlink(radio.path, other)
        r = run(build, "write", "set.rpd", "--port", radio.path, "--port", other, cwd=d, env=env)
        assert r.returncode == 1, r.stderr
        assert r.stderr.splitlines() == [f"kb300prog: {other}: {IN_USE}"], r.stderr
        # A port that does not exist, beside one that works.
        r = run(build, "write", "set.rpd", "--port", radio.path, "--port", "/nonexistent/ttyUSB9",
                cwd=d, env=env)
        assert r.returncode == 1, r.stderr
        assert r.stderr.splitlines() == [
            "kb300prog: /nonexistent/ttyUSB9: No such file or directory; no serial ports found"]
        time.sleep(0.3)
        assert radio.heard == []

        # A second programmer while the first writes: refused before it sends a byte.
        first = subprocess.Popen([program(build), "write", "set.rpd", "--no-verify", "--port",
                                  radio.path, "-q"], cwd=d, stderr=subprocess.PIPE, text=True,
                                 env={**os.environ, **env})
        radio.wait_heard("write")  # the first program has begun
        # The first program's band check (a link check and block 0000) and its
        # write's link check, each tried again when a loaded machine makes the
        # answer late, are done before its first block.
        checks = radio.count("link check")
        start = time.monotonic()
        r = run(build, "read", "out.rpd", "--port", radio.path, cwd=d, env=env)
        assert time.monotonic() - start < 1.0
        assert r.returncode == 1 and r.stderr.splitlines()[-1] == \
            f"kb300prog: {radio.path}: {IN_USE} (kb300prog, pid {first.pid})", r.stderr
        assert not os.path.exists(os.path.join(d, "out.rpd"))
        assert first.wait(TIMEOUT_S) == 0, first.stderr.read()
        # Everything up to the last block is logged; the second sent nothing.
        radio.wait_heard("write 0328")
        assert radio.count("link check") == checks >= 2 and \
            all(h.startswith("read 0000") for h in radio.heard if h.startswith("read"))
        assert radio.dumped()[16:32] == PROGRAMMED[16:32]


def test_a_refused_port_says_what_to_do(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree, Radio(build) as radio:
        os.chmod(d, 0o777)  # the unprivileged user below may write its output there
        builtin = tree.built_in_port("ttyS0")
        usb = tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART")
        r = run(build, "read", "out.rpd", "--port", "/dev/ttyUSB9-kb300-none", cwd=d, env=tree.env())
        assert r.returncode == 1
        assert r.stderr == ("kb300prog: /dev/ttyUSB9-kb300-none: No such file or directory; "
                            f"serial ports here: {builtin}, {usb}\n"), r.stderr

        nobody = as_nobody()
        if nobody is None:
            print("skipped the permission hint: running as root without setpriv")
            return
        dialout_only(radio.path)
        r = run(build, "read", "out.rpd", "--port", radio.path, cwd=d, env=tree.env(), prefix=nobody)
        assert r.returncode == 1
        assert r.stderr == (f"kb300prog: {radio.path}: permission denied; add your user to the "
                            "dialout group (sudo usermod -aG dialout $USER) and log in again\n")
        # A port of root's alone: what gives it to the dialout group.
        os.chown(radio.path, 0, 0)
        os.chmod(radio.path, 0o600)
        r = run(build, "read", "out.rpd", "--port", radio.path, cwd=d, env=tree.env(), prefix=nobody)
        assert r.returncode == 1
        assert r.stderr == (f"kb300prog: {radio.path}: permission denied; the port belongs to root: "
                            f"sudo chgrp dialout {radio.path}; sudo chmod g+rw {radio.path} gives it "
                            "to the dialout group, then add your user to it (sudo usermod -aG "
                            "dialout $USER) and log in again\n"), r.stderr
        assert radio.heard == []


def console():
    """A virtual terminal's device: the machine's /dev/tty1, else one made
    here; None when neither can be had."""
    st = os.stat("/dev/tty1") if os.path.exists("/dev/tty1") else None
    if st is not None and stat.S_ISCHR(st.st_mode) and os.major(st.st_rdev) == 4:
        return "/dev/tty1"
    path = os.path.join(tempfile.mkdtemp(prefix="kb-e2e-console-"), "tty1")
    try:
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(4, 1))
    except OSError:
        return None
    return path


def test_a_console_is_refused_before_anything_is_sent(build):
    tty = console()
    if tty is None:
        print("skipped: no virtual terminal, and no right to make one")
        return
    with tempfile.TemporaryDirectory() as d:
        set_file(d)
        for command in (["read", "out.rpd"], ["write", "set.rpd"], ["verify", "set.rpd"]):
            r = run(build, *command, "--port", tty, cwd=d)
            assert (r.returncode, r.stderr) == (
                1, f"kb300prog: {tty}: a console, not a serial port\n"), r
        assert not os.path.exists(os.path.join(d, "out.rpd"))


def test_a_port_by_its_by_path_name_and_its_lock_file(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree, \
            Radio(build, "--wire-timing", memory=PROGRAMMED) as radio:
        set_file(d)
        env = tree.env()
        usb = tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", node=radio.path,
                            by_path=BY_PATH)
        by_path = os.path.join(tree.root, "dev/serial/by-path", BY_PATH)
        # Named after the device behind the links, as terminal programs name it.
        lock_file = os.path.join(tree.lock_directory(), "LCK.." + os.path.basename(radio.path))

        first = subprocess.Popen([program(build), "write", "set.rpd", "--no-verify", "--port",
                                  by_path, "-q"], cwd=d, stderr=subprocess.PIPE, text=True,
                                 env={**os.environ, **env})
        radio.wait_heard("write")  # the first program has begun
        with open(lock_file) as f:
            assert f.read() == f"{first.pid:10d}\n"
        r = run(build, "ports", cwd=d, env=env)
        assert r.stdout.splitlines() == [
            f'{usb}  {by_path}  ftdi_sio  USB 0403:6001 "FT232R USB UART"  you may open it  '
            f"in use by kb300prog (pid {first.pid})"], r.stdout
        r = run(build, "read", "out.rpd", "--port", usb, cwd=d, env=env)
        assert (r.returncode, r.stderr) == (
            1, f"kb300prog: {usb}: {IN_USE} (kb300prog, pid {first.pid})\n"), r
        assert first.wait(TIMEOUT_S) == 0, first.stderr.read()
        assert not os.path.exists(lock_file)
        assert radio.dumped()[16:32] == PROGRAMMED[16:32]

        # A terminal program's live lock file refuses the port before anything is sent.
        checks = radio.count("link check")
        sleeper = subprocess.Popen([sys.executable, "-c", "import signal; signal.pause()"])
        try:
            with open(lock_file, "w") as f:
                f.write(f"{sleeper.pid:10d}\n")
            r = run(build, "read", "out.rpd", "--port", by_path, cwd=d, env=env)
            assert (r.returncode, r.stderr) == (
                1, f"kb300prog: {by_path}: {IN_USE} (python3, pid {sleeper.pid})\n"), r
        finally:
            sleeper.kill()
            sleeper.wait()
        # Its process gone, the lock is stale: taken over, and removed at the end.
        r = run(build, "read", "out.rpd", "--port", by_path, "-q", cwd=d, env=env)
        assert (r.returncode, r.stderr) == (0, ""), r
        assert not os.path.exists(lock_file)
        # One read's link check: the refused run sent nothing.
        assert radio.count("link check") == checks + 1, radio.heard


def test_hostile_port_trees_neither_abort_nor_hang(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree:
        huge = tree.usb_port("ttyUSB99999999999999999999", "ftdi_sio", "0403:6001", "FT232R")
        usb = tree.usb_port("ttyUSB0", "cp210x", "10c4:ea60", "CP2102")
        # An attribute that is a FIFO, one that is /dev/zero.
        attributes = os.path.join(tree.root, "sys/devices/pci0000:00/usb1/1-ttyUSB0")
        os.unlink(os.path.join(attributes, "product"))
        os.mkfifo(os.path.join(attributes, "product"))
        os.unlink(os.path.join(attributes, "idProduct"))
        os.symlink("/dev/zero", os.path.join(attributes, "idProduct"))
        r = run(build, "ports", cwd=d, env=tree.env())
        assert r.returncode == 0, r.stderr
        assert [line.split()[0] for line in r.stdout.splitlines()] == [usb, huge], r.stdout
        assert f"{usb}  cp210x  USB 10c4:  you may open it  free" == r.stdout.splitlines()[0]
        r = run(build, "read", "out.rpd", "--port", "auto", cwd=d, env=tree.env())
        assert (r.returncode, r.stderr) == (
            1, f"kb300prog: auto: 2 USB serial ports, name one: {usb}, {huge}\n"), r
        r = run(build, "read", "out.rpd", "--port", "/dev/ttyUSB9-kb300-none", cwd=d, env=tree.env())
        assert (r.returncode, r.stderr) == (
            1, "kb300prog: /dev/ttyUSB9-kb300-none: No such file or directory; "
               f"serial ports here: {usb}, {huge}\n"), r


def test_an_adaptor_pulled_out_ends_the_transfer_at_once(build):
    for pacing in ([], ["--fast-link"]):
        for command in ("read", "write"):
            with tempfile.TemporaryDirectory() as d, \
                    Radio(build, "--wire-timing", "--hangup-after", "60") as radio:
                set_file(d)
                file = "out.rpd" if command == "read" else "set.rpd"
                start = time.monotonic()
                r = run(build, command, file, "--port", radio.path, *pacing, cwd=d)
                took = time.monotonic() - start
                what = f"{command} {pacing}: {r.stderr}"
                assert r.returncode == 1, what
                assert r.stderr.splitlines()[-1] == \
                    f"kb300prog: {radio.path}: the adaptor was disconnected", what
                # Not nine tries of a block: the link check and 59 exchanges, then the end.
                assert took < 2.5, what
                if command == "read":
                    assert not os.path.exists(os.path.join(d, "out.rpd")), what


def test_the_fast_link_still_refuses_a_byte_too_many_at_the_first_block(build):
    for command, message in (("read", "read failed at address 0000 H"),
                             ("write", "stopped at 0000 H, the block was not confirmed")):
        with tempfile.TemporaryDirectory() as d, \
                Radio(build, "--wire-timing", "--extra-byte", memory=PROGRAMMED) as radio:
            set_file(d)
            file = "out.rpd" if command == "read" else "set.rpd"
            # --any-band: the write's blocks, not the band check's read before them.
            guard = ["--any-band"] if command == "write" else []
            r = run(build, command, file, "--port", radio.path, "--fast-link", *guard, cwd=d)
            assert r.returncode == 1, r.stderr
            assert r.stderr.splitlines()[-1] == f"kb300prog: {radio.path}: {message}", r.stderr
            radio.finish()
            asked = {line.split()[1].rstrip(":") for line in radio.heard if line.split()[0] in ("read", "write")}
            assert asked == {"0000"}, radio.heard


def test_port_auto_takes_the_one_usb_adaptor(build):
    with tempfile.TemporaryDirectory() as d, PortTree() as tree, \
            Radio(build, "--wire-timing", memory=PROGRAMMED) as radio:
        env = tree.env()
        r = run(build, "read", "out.rpd", "--port", "auto", cwd=d, env=env)
        assert (r.returncode, r.stderr) == (
            1, "kb300prog: auto: no USB serial port found; no serial ports found\n"), r
        tree.built_in_port("ttyS0")
        usb = tree.usb_port("ttyUSB0", "cp210x", "10c4:ea60", "CP2102", node=radio.path)
        r = run(build, "read", "out.rpd", "--port", "auto", "--fast-link", cwd=d, env=env)
        assert r.returncode == 0, r.stderr
        assert r.stderr.splitlines()[-1] == f"kb300prog: {usb}: read into out.rpd", r.stderr
        # COM1 set to auto, as the editor takes it.
        r = run(build, "verify", "out.rpd", "--fast-link", "-q", cwd=d,
                env={**env, "KB300_COM1": "auto"})
        assert (r.returncode, r.stderr) == (0, ""), r
        heard = len(radio.heard)
        acm = tree.usb_port("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno")
        r = run(build, "write", "out.rpd", "--port", "auto", cwd=d, env=env)
        assert (r.returncode, r.stderr) == (
            1, f"kb300prog: auto: 2 USB serial ports, name one: {acm}, {usb}\n"), r
        assert len(radio.heard) == heard


def test_the_simulators_latency_timer_delivers_in_bursts(build):
    with Radio(build, "--latency", "40") as radio:
        fd = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        try:
            subprocess.run(["stty", "-F", radio.path, "raw", "-echo"], check=True)
            got, times = b"", []
            start = time.monotonic()
            os.write(fd, bytes([0x56]))
            while len(got) < 2 and time.monotonic() - start < 2:
                got += os.read(fd, 16)
                times.append(time.monotonic() - start)
            assert got == bytes([0x56, 0x11]), got
            assert len(times) == 1, "the echo and the answer came apart"
            assert times[0] < 0.2
        finally:
            os.close(fd)
    # A whole write through such an adaptor: every block arrives, in bursts,
    # and the command line's link check waits for its answer past the timer.
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing", "--latency", "16") as radio:
        set_file(d)
        for pacing in ([], ["--fast-link"]):
            r = run(build, "write", "set.rpd", "--port", radio.path, *pacing, cwd=d)
            assert r.returncode == 0, r.stderr
        assert radio.dumped()[16:32] == PROGRAMMED[16:32]


if __name__ == "__main__":
    tmuxlib.main()
