"""A stand-in for /sys and /dev with serial ports in it, for
KB300_PORTS_ROOT: each port a tty under sys/class/tty with its device,
driver and USB device, and a device node under dev/ (a link to a
pseudo-terminal, or a plain file)."""

import os
import shutil
import subprocess
import sys
import tempfile


class PortTree:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kb-e2e-ports-")
        os.chmod(self.root, 0o755)  # for the tests that run the program as another user
        os.makedirs(os.path.join(self.root, "sys", "class", "tty"))
        os.makedirs(os.path.join(self.root, "dev"))

    def _link(self, rel, target):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target, path)

    def _file(self, rel, text=""):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def usb_port(self, name, driver, vendor_product, product, node=None, by_id=None,
                 by_path=None):
        usb = f"sys/devices/pci0000:00/usb1/1-{name}"
        tty = f"{usb}/1-{name}:1.0/{name}"
        os.makedirs(os.path.join(self.root, tty))
        vendor, prod = vendor_product.split(":")
        self._file(f"{usb}/idVendor", vendor + "\n")
        self._file(f"{usb}/idProduct", prod + "\n")
        self._file(f"{usb}/product", product + "\n")
        self._link(f"{tty}/driver", "../../../../../../bus/usb-serial/drivers/" + driver)
        self._link(f"sys/class/tty/{name}/device", "../../../" + tty[len("sys/"):])
        self._node(name, node)
        if by_id:
            self._link(f"dev/serial/by-id/{by_id}", f"../../{name}")
        if by_path:
            self._link(f"dev/serial/by-path/{by_path}", f"../../{name}")
        return self.device(name)

    def built_in_port(self, name):
        device = f"sys/devices/pnp0/00:0{name[4:]}"
        os.makedirs(os.path.join(self.root, device))
        self._link(f"{device}/driver", "../../../bus/pnp/drivers/serial")
        self._link(f"sys/class/tty/{name}/device", "../../../" + device[len("sys/"):])
        self._file(f"sys/class/tty/{name}/type", "4\n")
        self._node(name, None)
        return self.device(name)

    def _node(self, name, node):
        if node:
            self._link(f"dev/{name}", node)
        else:
            self._file(f"dev/{name}")

    def lock_directory(self):
        """The directory of the ports' lock files, made."""
        path = os.path.join(self.root, "run", "lock")
        os.makedirs(path, exist_ok=True)
        return path

    def device(self, name):
        return os.path.join(self.root, "dev", name)

    def env(self):
        return {"KB300_PORTS_ROOT": self.root}

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class PortLock:
    """Another program with a lock on a device, as a second copy of the
    programmer or a terminal program that locks its port has."""

    def __init__(self, path):
        code = ("import fcntl, os, sys, time\n"
                "fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n"
                "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                "print('locked', flush=True)\n"
                "time.sleep(60)\n")
        self.proc = subprocess.Popen([sys.executable, "-c", code, path], stdout=subprocess.PIPE,
                                     text=True)
        assert self.proc.stdout.readline().strip() == "locked"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait(5)
        return False
