#!/usr/bin/env python3
"""kb300-radiosim on its own: SIGTERM ends it while it waits to send answers
that the program on the other end of its line does not read."""

import os
import platform
import signal
import subprocess
import sys
import threading
import time
import tty

import tmuxlib

READ_REQUEST = bytes([0x52, 0x00, 0x00])
# Far more answers than a pseudo-terminal holds (each request is echoed and
# answered: 10 bytes), in fewer request bytes than it holds the other way.
REQUESTS = 20000
SYS_POLL_X86_64 = "7"  # the write wait's poll; the serve loop waits in ppoll
WAIT_S = 10  # for a hang, not a figure: the time it took is printed


def waits_to_write(pid):
    """The simulator waits in poll for room on its line (x86-64 only)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()[0] == SYS_POLL_X86_64
    except (OSError, IndexError):
        return False


def test_sigterm_ends_it_while_nobody_reads_its_answers(build):
    sim = os.path.join(os.path.abspath(build), "kb300-radiosim")
    proc = subprocess.Popen([sim], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    fd = -1
    try:
        path = proc.stdout.readline().strip()
        assert path.startswith("/dev/"), path
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)

        def send_requests():
            try:
                os.write(fd, READ_REQUEST * REQUESTS)
            except OSError:
                pass  # the line went with the simulator
        threading.Thread(target=send_requests, daemon=True).start()
        if platform.machine() == "x86_64":
            deadline = time.monotonic() + WAIT_S
            while not waits_to_write(proc.pid):
                assert time.monotonic() < deadline, "the simulator never waited for room"
                assert proc.poll() is None, proc.returncode
                time.sleep(0.001)  # looks again: /proc gives no event for this
        sent = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        status = proc.wait(WAIT_S)
        ended_ms = (time.monotonic() - sent) * 1000
        assert status == 0, status
        print(f"     kb300-radiosim ended {ended_ms:.1f} ms after SIGTERM with its line full",
              file=sys.stderr)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if fd >= 0:
            os.close(fd)


if __name__ == "__main__":
    tmuxlib.main()
