#!/usr/bin/env python3
"""Alt+S in a real terminal: two channels entered in the grid are saved as
UNTITLED.RPD in the start directory, byte for byte; a second save after a
change replaces the file; a file that cannot be written is reported."""
import pathlib

import tmuxlib
from expected_image import vhf_file_bytes
from tmuxlib import Session, enter_two_channels, start_vhf


def wait_file(s, path, want):
    s.wait_until(lambda: path.is_file() and path.read_bytes() == want, what=f"{path} to hold "
                 f"the expected bytes; it has {path.read_bytes()[:120] if path.is_file() else None}")


def test_alt_s_saves_untitled_in_the_start_directory_and_replaces_it(build):
    with Session(build, ["--sound", "none"]) as s:
        start_vhf(s)
        # Channel 1: receive only. Channel 2: receive, and the same transmit frequency.
        enter_two_channels(s)
        s.send("M-s")
        target = pathlib.Path(s.cwd) / "UNTITLED.RPD"
        channels = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
        wait_file(s, target, vhf_file_bytes(channels))
        assert len(target.read_bytes()) == 2557
        s.wait_text("F7 Up Load", row=25)
        assert s.find_text("System Error") is None

        # A change and a second save replace the file; nothing is left beside it.
        s.send("Down", "Tab")
        s.type("1520000")
        s.send("Enter")
        s.wait_text("152.0000MHz", row=10)
        s.send("M-s")
        channels[2] = ("152.0000", "___.____")
        wait_file(s, target, vhf_file_bytes(channels))
        assert sorted(p.name for p in pathlib.Path(s.cwd).iterdir()) == ["UNTITLED.RPD"]


def test_a_file_that_cannot_be_written_is_reported(build):
    with Session(build, ["--sound", "none"]) as s:
        start_vhf(s)
        target = pathlib.Path(s.cwd) / "UNTITLED.RPD"
        target.mkdir()
        s.send("M-s")
        s.wait_text(" Unable to save the current file. ", col=23, row=12)
        s.wait_text(" System Error ", col=33, row=10)
        assert s.text_at(13, 25, 10) == " Saving..."
        s.send("Space")
        s.wait_gone(" System Error ")
        s.wait_text("F7 Up Load", row=25)
        assert target.is_dir() and not any(target.iterdir())


if __name__ == "__main__":
    tmuxlib.main()
