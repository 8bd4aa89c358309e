"""`kb300prog ports` over a fake port tree with many USB adaptors.

    python3 tests/bench/ports_bench.py --build build [--ports 3000] [--runs 3]

Builds a KB300_PORTS_ROOT tree of --ports USB serial ports (each with its
driver, USB identity, by-id and by-path names, its node a link to one
pseudo-terminal) and prints the wall time of `ports` over it, the median of
--runs runs, with the number of processes on the machine: the listing looks
at every process's open files once, whatever the number of ports.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from port_tree import PortTree  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--ports", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=3)
    opts = parser.parse_args()
    program = os.path.join(os.path.abspath(opts.build), "kb300prog")
    master, slave = os.openpty()
    pty = os.ttyname(slave)
    os.close(slave)
    try:
        with PortTree() as tree:
            for i in range(opts.ports):
                tree.usb_port(f"ttyUSB{i}", "ftdi_sio", "0403:6001", "FT232R USB UART", node=pty,
                              by_id=f"usb-FTDI_FT232R_USB_UART_{i:08d}-if00-port0",
                              by_path=f"pci-0000:00:14.0-usb-0:{i}:1.0-port0")
            env = {**os.environ, **tree.env()}
            times = []
            for _ in range(opts.runs):
                start = time.monotonic()
                r = subprocess.run([program, "ports"], capture_output=True, text=True, env=env,
                                   timeout=600)
                times.append(time.monotonic() - start)
                if r.returncode != 0 or len(r.stdout.splitlines()) != opts.ports:
                    sys.exit(f"ports failed: {r.returncode} {r.stderr}")
    finally:
        os.close(master)
    processes = sum(1 for name in os.listdir("/proc") if name.isdigit())
    print(f"ports over {opts.ports} ports, {processes} processes: "
          f"median {statistics.median(times):.3f} s of {opts.runs} "
          f"({', '.join(f'{t:.3f}' for t in times)})")


if __name__ == "__main__":
    main()
