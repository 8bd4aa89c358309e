#!/usr/bin/env python3
"""The settings files: a bench kept in the user's file (ports, serial numbers,
log) that write takes without an option typed, each place a setting comes
from giving way to the one before it (option, variable, user file, system
file, default), mistakes named by file and line, kb300prog config saved and
read back as a settings file, and the editor in tmux taking its port from the
file or, with a mistake in it, never starting."""

import os
import subprocess
import tempfile

import tmuxlib
from expected_image import vhf_file_bytes
from radio import image_bytes
from tmuxlib import Session, enter_two_channels

TIMEOUT_S = 30
TWO_CHANNELS = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
SERIAL = 1  # radio memory bytes 1 to 3: the serial number, two digits each


class Place:
    """A working directory with a user's and a system's settings file of
    its own, and the environment that points the program at them."""

    def __init__(self, d):
        self.dir = d
        self.user = os.path.join(d, "xdg", "kb300prog", "config")
        self.system = os.path.join(d, "etc", "kb300prog", "config")
        self.env = {**os.environ, "XDG_CONFIG_HOME": os.path.join(d, "xdg"),
                    "KB300_SYSTEM_CONFIG": self.system}
        for name in ("KB300_COM1", "KB300_COM2", "KB300_SOUND", "KB300_PRINTER",
                     "KB300_DRIVES", "KB300_FAST_LINK"):
            self.env.pop(name, None)

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run(self, build, *args, env=None):
        return subprocess.run([os.path.join(os.path.abspath(build), "kb300prog"), *args],
                              cwd=self.dir, capture_output=True, text=True, timeout=TIMEOUT_S,
                              env={**self.env, **(env or {})})


def settings(text):
    """{(section, key): (value text, origin)} of kb300prog config's output."""
    found, section = {}, ""
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        if "  # " not in line:  # the heading's comment, a blank line
            continue
        setting, _, origin = line.rpartition("  # ")
        key, _, value = setting.lstrip("# ").partition(" =")
        found[(section, key)] = (value.strip(), origin)
    return found


def test_a_bench_kept_in_the_settings_file(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        with open(os.path.join(d, "set.rpd"), "wb") as f:
            f.write(vhf_file_bytes(TWO_CHANNELS))
        place.write(place.user,
                    "# the bench by the window\n"
                    "fast-link = true\n"
                    "[write]\n"
                    "port = [\"sim:one.mem\", \"sim:two.mem\"]\n"
                    "serial = 000101\n"
                    "log = fleet.csv\n"
                    "quiet = true\n")
        r = place.run(build, "write", "set.rpd")
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        for name, serial in (("one.mem", "000101"), ("two.mem", "000102")):
            with open(os.path.join(d, name), "rb") as f:
                assert f.read()[SERIAL:SERIAL + 3].hex() == serial
        # Each radio read back and found to hold the file's set.
        with open(os.path.join(d, "fleet.csv")) as f:
            rows = [line.rstrip("\n").split(",") for line in f][1:]
        assert [(row[1], row[3], row[6]) for row in rows] == [
            ("sim:one.mem", "verified", "000101"), ("sim:two.mem", "verified", "000102")], rows

        # A port typed replaces the file's list.
        r = place.run(build, "verify", "set.rpd", "--port", "sim:one.mem", "--serial", "keep")
        assert r.returncode == 0, r.stderr


def test_each_place_gives_way_to_the_one_before_it(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        # Each step adds a place before the ones already there.
        steps = [
            ("default", lambda: None, {}, [], "/dev/ttyS0", "default"),
            ("system", lambda: place.write(place.system, "\ncom1 = /dev/system\n"), {}, [],
             "/dev/system", place.system + ":2"),
            ("user", lambda: place.write(place.user, "com1 = /dev/user\n"), {}, [],
             "/dev/user", place.user + ":1"),
            ("variable", lambda: None, {"KB300_COM1": "/dev/variable"}, [],
             "/dev/variable", "variable KB300_COM1"),
            ("option", lambda: None, {"KB300_COM1": "/dev/variable"}, ["--com1", "/dev/option"],
             "/dev/option", "option"),
        ]
        for what, add, env, args, value, origin in steps:
            add()
            r = place.run(build, *args, "config", env=env)
            assert r.returncode == 0, (what, r.stderr)
            assert settings(r.stdout)[("", "com1")] == ('"%s"' % value, origin), (what, r.stdout)
        # A subcommand's setting, in its section, the same way.
        place.write(place.system, "[write]\nbackup = /srv/system\n")
        r = place.run(build, "config")
        assert settings(r.stdout)[("write", "backup")] == ('"/srv/system"', place.system + ":2")
        place.write(place.user, "[write]\n\nbackup = /srv/user\n")
        r = place.run(build, "config")
        assert settings(r.stdout)[("write", "backup")] == ('"/srv/user"', place.user + ":3")
        # --config reads that file alone, --no-config none.
        other = place.write(os.path.join(d, "other.ini"), "sound = none\n")
        found = settings(place.run(build, "--config", other, "config").stdout)
        assert found[("", "sound")] == ('"none"', other + ":1")
        assert found[("write", "backup")] == ("", "default")
        found = settings(place.run(build, "config", "--no-config").stdout)
        assert found[("write", "backup")] == ("", "default")


def test_mistakes_name_the_file_and_the_line(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        cases = [
            ("sound = none\nsoudn = none\n", ["ports"],
             f"{place.user}:2: unknown key 'soudn'"),
            ("[write]\nbackup = /srv\n[reed]\n", ["ports"], f"{place.user}:3: unknown section [reed]"),
            ("sound = loud\n", [], f"{place.user}:1: sound: loud not in {{bell,none,pcspkr}}"),
            ("[write]\nserial = 12a\n", ["write", "set.rpd"],
             f"{place.user}:2: --serial is keep or a number of one to six digits, not '12a'"),
        ]
        for text, args, error in cases:
            place.write(place.user, text)
            r = place.run(build, *args)
            assert r.returncode == 2, (text, r.stderr)
            assert r.stderr.startswith(f"kb300prog: {error}\n"), (text, r.stderr)
        # Help and the version whatever the files hold.
        assert place.run(build, "--help").returncode == 0
        assert place.run(build, "write", "--help").returncode == 0
        # A file that is there but cannot be read, or a --config that is not there.
        os.remove(place.user)
        os.makedirs(place.user)
        r = place.run(build, "ports")
        assert (r.returncode, r.stderr) == (3, f"kb300prog: {place.user}: Is a directory\n")
        r = place.run(build, "--config", "missing.ini", "ports")
        assert (r.returncode, r.stderr) == (3, "kb300prog: missing.ini: No such file or directory\n")


def test_config_saved_is_a_settings_file(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        place.write(place.system, "[write]\nport = [\"/dev/ttyUSB0\", \"/dev/ttyUSB1\"]\n"
                                  "serial = keep\nbackup = \"/srv/back ups\"\n")
        place.write(place.user, "drive = [\"A=/mnt/floppy\", \"D=/srv/d\"]\n"
                                "[report]\ncustomer = 'ACME \"Taxi\"'\n")
        r = place.run(build, "--sound", "none", "config", env={"KB300_COM2": "/dev/ttyACM0"})
        assert r.returncode == 0, r.stderr
        first = settings(r.stdout)
        assert first[("", "sound")] == ('"none"', "option")
        assert first[("", "com2")] == ('"/dev/ttyACM0"', "variable KB300_COM2")
        assert first[("", "drive")] == ('["A=/mnt/floppy", "D=/srv/d"]', place.user + ":1")
        assert first[("write", "port")][0] == '["/dev/ttyUSB0", "/dev/ttyUSB1"]'
        assert first[("write", "any-band")] == ("false", "default")

        saved = place.write(os.path.join(d, "saved.ini"), r.stdout)
        again = settings(place.run(build, "--config", saved, "config").stdout)
        assert {k: v[0] for k, v in again.items()} == {k: v[0] for k, v in first.items()}
        assert all(origin.startswith(saved + ":") for value, origin in again.values() if value)


def test_the_editor_takes_its_port_from_the_settings_file(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        place.write(place.user, "com1 = \"sim:radio.mem\"\nsound = none\nfast-link = true\n")
        env = {"XDG_CONFIG_HOME": place.env["XDG_CONFIG_HOME"], "KB300_SYSTEM_CONFIG": place.system}
        with Session(build, env=env, cwd=d) as s:
            tmuxlib.start_vhf(s)
            enter_two_channels(s)
            s.send("F8")
            s.wait_text("                     - Down Load -                      ", col=12, row=8)
            s.send("y")
            s.wait_text(" Working         : Complete          ", col=22, row=10, timeout=TIMEOUT_S)
            s.send("Space")
            s.wait_text("Are you ready ? (Y/N)")
            s.send("n")
            s.wait_gone("Are you ready ? (Y/N)")
            s.send("M-x")
            s.wait_text(" WARNING MESSAGE ")
            s.send("y")
            assert s.wait_exit() == 0
        with open(os.path.join(d, "radio.mem"), "rb") as f:
            assert f.read() == image_bytes(TWO_CHANNELS) + bytes(1024 - 812)


def test_a_mistake_in_the_file_keeps_the_editor_from_starting(build):
    with tempfile.TemporaryDirectory() as d:
        place = Place(d)
        place.write(place.user, "\ncom3 = /dev/ttyUSB0\n")
        env = {"XDG_CONFIG_HOME": place.env["XDG_CONFIG_HOME"], "KB300_SYSTEM_CONFIG": place.system}
        with Session(build, env=env, cwd=d, wrap=True) as s:
            result = s.wrapped_result()
            assert result["status"] == 2
            assert result["tty_after"] == result["tty_before"]
            s.wait_text(f"kb300prog: {place.user}:2: unknown key 'com3'")
            assert s.find_text("KB300V/KB300U") is None
            s.finish_wrapper()


if __name__ == "__main__":
    tmuxlib.main()
