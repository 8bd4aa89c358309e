#!/usr/bin/env python3
"""kb300prog check against pseudo-terminals and kb300-radiosim: a port with
nothing on its far end, an adaptor with the radio off, an echo that differs,
a clean radio, a noisy line, a port by its by-path name in a fake /sys and
/dev, another program's lock file (live and stale), several ports side by
side, the check in a real terminal, and its JSON lines."""

import json
import os
import subprocess
import tempfile

import tmuxlib
from port_tree import PortTree
from radio import Radio
from tmuxlib import Session

TIMEOUT_S = 30
BY_PATH = "pci-0000:00:14.0-usb-0:2:1.0-port0"
STEPS = ["device", "access", "open", "echo", "radio", "first block", "line"]


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def check(build, *ports, env=None, json_lines=False):
    args = [a for p in ports for a in ("--port", p)] + (["--json"] if json_lines else [])
    return subprocess.run([program(build), "check", *args], capture_output=True, text=True,
                          timeout=TIMEOUT_S, env={**os.environ, **(env or {})})


def steps(block):
    """(passed or failed, step, text) for each step line of a port's block."""
    out = []
    for line in block[1:]:
        state, rest = line.split(None, 1)
        name, text = rest.split(": ", 1)
        out.append((state, name, text))
    return out


def blocks(stdout):
    return [b.splitlines() for b in stdout.rstrip("\n").split("\n\n")]


def test_a_port_with_nothing_on_it_echoes_nothing(build):
    master, slave = os.openpty()
    try:
        name = os.ttyname(slave)
        r = check(build, name)
        assert r.returncode == 1, r.stderr
        got = steps(blocks(r.stdout)[0])
        assert [s[1] for s in got] == STEPS[:4], got
        assert got[-1] == ("failed", "echo", f"nothing echoes on {name}: this is not the "
                           "programming cable's port, or the adaptor is not working"), got
    finally:
        os.close(master)
        os.close(slave)


def test_each_bench_fault_stops_the_check_at_its_step(build):
    cases = [
        (["--silent"], "radio", "the cable answers but the radio does not: switch the "
         "radio on and push the plug fully into its jack"),
        (["--silent", "--no-echo"], "echo", "nothing echoes on "),
        # A cable without the adaptor's echo: the radio's answer comes alone.
        (["--no-echo"], "echo", "the echo differs from what was sent"),
        (["--wrong-echo"], "echo", "the echo differs from what was sent: the line is damaged or "
         "not at 9600 baud"),
        (["--flip", "0.01", "--seed", "7"], "line", " exchanges failed: a loose plug, a long "
         "cable or a failing adaptor"),
    ]
    for args, step, text in cases:
        with Radio(build, "--wire-timing", *args) as radio:
            r = check(build, radio.path)
            assert r.returncode == 1, (args, r.stderr)
            got = steps(blocks(r.stdout)[0])
            assert got[-1][:2] == ("failed", step), (args, got)
            assert text in got[-1][2], (args, got)
            assert all(s[0] == "passed" for s in got[:-1]), (args, got)


def test_a_clean_radio_passes_every_step(build):
    memory = bytes([0x10, 0x12, 0x34, 0x56]) + bytes(1020)
    with Radio(build, "--wire-timing", memory=memory) as radio:
        r = check(build, radio.path)
        assert r.returncode == 0, r.stdout + r.stderr
        block = blocks(r.stdout)[0]
        assert block[0] == radio.path
        got = steps(block)
        assert [s[1] for s in got] == STEPS and all(s[0] == "passed" for s in got), got
        assert got[0][2].startswith("a pseudo-terminal"), got
        assert got[5][2] == "KB300V (VHF), serial number 123456", got
        assert got[6][2].startswith("clean, 200 exchanges, round trip "), got
        assert not any(line.startswith("W") for line in radio.heard), "the check wrote"
        assert radio.dumped() == memory


def test_a_port_by_its_by_path_name_and_lock_files(build):
    with Radio(build, "--wire-timing") as radio, PortTree() as tree:
        tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", node=radio.path,
                      by_id="usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", by_path=BY_PATH)
        by_path = os.path.join(tree.root, "dev", "serial", "by-path", BY_PATH)
        r = check(build, by_path, env=tree.env())
        assert r.returncode == 0, r.stdout + r.stderr
        got = steps(blocks(r.stdout)[0])
        assert got[0][2] == (f"a serial port: {radio.path}, ftdi_sio, USB 0403:6001 \"FT232R USB "
                             f"UART\", {tree.root}/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_"
                             f"A50285BI-if00-port0, {by_path}"), got

        lock_dir = os.path.join(tree.root, "run", "lock")
        os.makedirs(lock_dir, exist_ok=True)
        lock = os.path.join(lock_dir, "LCK.." + os.path.basename(radio.path))
        # A terminal program's lock: a live process holds the port.
        holder = subprocess.Popen(["sleep", "60"])
        try:
            with open(lock, "w") as f:
                f.write("%10d\n" % holder.pid)
            r = check(build, by_path, env=tree.env())
            assert r.returncode == 1, r.stdout + r.stderr
            got = steps(blocks(r.stdout)[0])
            assert got[-1][:2] == ("failed", "access"), got
            assert f"sleep (pid {holder.pid})" in got[-1][2], got
        finally:
            holder.kill()
            holder.wait()
        # The same lock once its process is gone: stale, removed, the port used.
        r = check(build, by_path, env=tree.env())
        assert r.returncode == 0, r.stdout + r.stderr
        assert not os.path.exists(lock), "the check leaves no lock behind"


def test_several_ports_side_by_side_one_block_each(build):
    with Radio(build, "--wire-timing") as good, Radio(build, "--wire-timing", "--silent") as off:
        r = check(build, good.path, off.path, "sim")
        assert r.returncode == 1, r.stderr
        got = blocks(r.stdout)
        assert [b[0] for b in got] == [good.path, off.path, "sim"], got
        assert all(s[0] == "passed" for s in steps(got[0])), got[0]
        assert steps(got[1])[-1][:2] == ("failed", "radio"), got[1]
        assert all(s[0] == "passed" for s in steps(got[2])), got[2]


def test_json_one_object_per_port_with_what_the_check_found(build):
    with Radio(build, "--wire-timing") as radio, Radio(build, "--wire-timing", "--silent") as off, \
            PortTree() as tree:
        tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", node=radio.path,
                      by_path=BY_PATH)
        by_path = os.path.join(tree.root, "dev", "serial", "by-path", BY_PATH)
        r = check(build, by_path, off.path, env=tree.env(), json_lines=True)
        assert (r.returncode, r.stderr) == (1, ""), r
        lines = [json.loads(line) for line in r.stdout.splitlines()]
        assert [list(x) for x in lines] == [["port", "device", "by_path", "serial", "band", "result",
                                             "steps", "line", "error"]] * 2, r.stdout
        good, bad = lines
        assert (good["port"], good["by_path"], good["result"], good["error"]) == (
            by_path, by_path, "passed", None), good
        assert (good["serial"], good["band"]) == ("000000", "none"), good
        assert [s["name"] for s in good["steps"]] == STEPS and all(s["passed"] for s in good["steps"])
        assert good["line"]["exchanges"] == 200 and good["line"]["missing"] == 0, good["line"]
        assert (bad["port"], bad["result"], bad["line"], bad["band"]) == (off.path, "failed", None,
                                                                         None), bad
        assert bad["error"].startswith("radio: the cable answers but the radio does not"), bad


def test_the_check_in_a_real_terminal(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        with Session(build, ["check", "--port", radio.path], cwd=d) as s:
            s.wait_text("passed  line: clean, 200 exchanges")
            assert s.wait_exit() == 0


if __name__ == "__main__":
    tmuxlib.main()
