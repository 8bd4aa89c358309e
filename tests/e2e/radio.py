"""kb300-radiosim for the end-to-end tests: a radio on a new pseudo-terminal,
its memory kept in a file and every request it hears logged."""

import os
import subprocess
import tempfile
import threading
import time

from expected_image import vhf_set_entries


class Radio:
    """kb300-radiosim on a new pseudo-terminal, its memory kept in a file."""

    def __init__(self, build, *args, memory=None):
        self.dir = tempfile.mkdtemp(prefix="kb-e2e-radio-")
        self.memory = os.path.join(self.dir, "radio.mem")
        if memory is not None:
            with open(self.memory, "wb") as f:
                f.write(memory)
        self.proc = subprocess.Popen(
            [os.path.join(os.path.abspath(build), "kb300-radiosim"), "--verbose",
             "--memory", self.memory, *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.path = self.proc.stdout.readline().strip()
        assert self.path.startswith("/dev/"), self.path
        self.heard = []  # one line per request, as the simulator logs them
        self._new_line = threading.Condition()
        self._reader = threading.Thread(target=self._read_log, daemon=True)
        self._reader.start()

    def _read_log(self):
        for line in self.proc.stderr:
            with self._new_line:
                self.heard.append(line.strip())
                self._new_line.notify_all()

    def wait_heard(self, prefix, timeout=5.0):
        """Waits until the radio has heard a request that starts with prefix."""
        with self._new_line:
            if not self._new_line.wait_for(
                    lambda: any(line.startswith(prefix) for line in self.heard), timeout):
                raise AssertionError(f"no request {prefix!r} heard in {timeout} s: {self.heard}")

    def wait_quiet(self, session, quiet_s=0.2, timeout=5.0):
        """Waits until no request has come for quiet_s."""
        last = [len(self.heard), time.monotonic()]

        def quiet():
            if len(self.heard) != last[0]:
                last[:] = [len(self.heard), time.monotonic()]
            return time.monotonic() - last[1] >= quiet_s

        session.wait_until(quiet, timeout, "the radio link to go quiet")

    def count(self, request):
        return sum(1 for line in list(self.heard) if line == request)

    def dumped(self):
        with open(self.memory, "rb") as f:
            return f.read()

    def finish(self):
        """Ends the simulator and reads the last of its log: heard is whole."""
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(5)
        self._reader.join(5)

    def close(self):
        self.finish()
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def image_bytes(channels):
    """The radio memory of a new VHF set with the given {index: (rx, tx)}
    channels: bytes 0 to 811, as the blocks 0 to 808 carry them."""
    entries = vhf_set_entries(channels)
    entries += ["00", "00", "00", "__"]  # the spare record, never filled in
    assert len(entries) == 812
    out = bytearray()
    for k, e in enumerate(entries):
        if k in (4, 5, 6):
            out.append(int(e))
        elif k in (10, 11) or (k >= 16 and (k - 16) % 8 < 3):
            out.append(int(e, 16))
        else:
            out.append(((ord(e[0]) & 15) << 4) | (ord(e[1]) & 15))
    return bytes(out)


def stty_speed(path):
    """The line speed a device is set to."""
    out = subprocess.run(["stty", "-F", path, "speed"], capture_output=True, text=True, check=True)
    return out.stdout.strip()
