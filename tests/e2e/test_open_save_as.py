#!/usr/bin/env python3
"""Open and Save As in a real terminal, reached through the File menu (F1,
then the hot letters O and A): a file opened from a subdirectory by keys,
changed and saved back to its own host name; Save As into another directory,
and with a directory part typed before the name; Cancel after browsing keeps the directory reached; an accented name typed in
capitals finds the host's file in small letters."""
import os
import pathlib

import tmuxlib
from expected_image import EMPTY, vhf_file_bytes
from test_save import wait_file
from tmuxlib import Session, start_vhf

SELECTED = (14, 2)  # yellow on green: the selected entry of the list with the focus


def file_menu(s, letter):
    """F1, then the hot letter of a File menu item."""
    s.send("F1")
    s.wait_text(" Open...", row=4)
    s.type(letter)


def place(k):
    """Column and row of place k (0 to 19) of the list page."""
    return (18, 11 + k) if k < 10 else (34, k + 1)


def page(s):
    """The texts of the 20 places of the list page."""
    lines = s.screen()
    out = []
    for k in range(20):
        col, row = place(k)
        out.append(lines[row - 1][col - 1:col + 13].rstrip())
    return out


def choose(s, text):
    """Moves the selection (on the first entry) down to text, then Enter."""
    k = page(s).index(text)
    for _ in range(k):
        s.send("Down")
    s.wait_until(lambda: s.colours(*place(k)) == SELECTED, what=f"{text} selected")
    s.send("Enter")


def clear_field(s, length):
    s.send("End", *["BSpace"] * length)


def open_dialog(s, field):
    file_menu(s, "o")
    s.wait_text(" Open a File ", col=34, row=5)
    s.wait_text(field + " ", col=18, row=8)


def test_open_from_a_subdirectory_change_a_channel_and_save_back(build):
    with Session(build, ["--sound", "none"]) as s:
        radio = pathlib.Path(s.cwd) / "radio"
        (radio / "old").mkdir(parents=True)
        channels = {0: ("150.0250", EMPTY)}
        (radio / "set1.rpd").write_bytes(vhf_file_bytes(channels))
        (radio / "a_very_long_programming_name.rpd").write_bytes(b"not a programming file")
        start_vhf(s)
        open_dialog(s, "C:\\*.RPD")
        s.send("Tab")
        s.wait_until(lambda: s.colours(18, 11) == SELECTED, what="the list to have the focus")
        choose(s, "<radio>")
        s.wait_text("C:\\RADIO\\ ", col=18, row=8)
        s.wait_until(lambda: "set1.rpd" in page(s), what="the files of radio")
        shown = page(s)
        assert "<..>" in shown and "<old>" in shown, shown
        assert "a_very_lo~.rpd" in shown, shown  # shortened, visibly, to its column
        choose(s, "set1.rpd")
        s.wait_gone(" Open a File ")
        s.wait_text("[ C:\\radio\\set1.rpd ]", row=2)
        s.wait_text("150.0250MHz", col=20, row=6)
        s.wait_text("F7 Up Load", row=25)

        # Channel 2, then Alt+S: the file opened is replaced, under its own name.
        s.send("Down")
        s.type("1520000")
        s.send("Enter")
        s.wait_text("152.0000MHz", col=20, row=8)
        s.send("M-s")
        channels[1] = ("152.0000", EMPTY)
        # Reading the file emptied its empty channels afresh, at 12.5 kHz.
        wait_file(s, radio / "set1.rpd", vhf_file_bytes(channels, narrow=range(1, 99)))
        assert sorted(p.name for p in radio.iterdir()) == [
            "a_very_long_programming_name.rpd", "old", "set1.rpd"]


def test_save_as_into_another_directory(build):
    with Session(build, ["--sound", "none"]) as s:
        work = pathlib.Path(s.cwd) / "work"
        work.mkdir()
        start_vhf(s)
        s.type("1500250")
        s.send("Enter")
        s.wait_text("150.0250MHz", col=20, row=6)
        file_menu(s, "a")
        s.wait_text(" Save File As ", col=41, row=6)
        s.wait_text("C:\\ ", col=22, row=8)
        s.wait_text("UNTITLED.RPD ", col=23, row=11)

        # A wildcard is refused and the name comes back.
        clear_field(s, 12)
        s.type("*.RPD")
        s.send("Enter")
        s.wait_text("Can't save this filename !")
        s.send("Space")
        s.wait_gone(" System Error ")
        s.wait_text("UNTITLED.RPD ", col=23, row=11)

        clear_field(s, 12)
        s.type("\\work\\b1")
        s.send("Enter")
        wait_file(s, work / "B1.RPD", vhf_file_bytes({0: ("150.0250", EMPTY)}))
        s.wait_gone(" Save File As ")
        s.wait_text("[ C:\\work\\B1.RPD ]", row=2)
        assert sorted(p.name for p in pathlib.Path(s.cwd).iterdir()) == ["work"]


def test_save_as_with_a_directory_part(build):
    """A directory typed before the name is taken as DOS takes it: from the
    current directory, or from the drive's root after a backslash; one that is
    not there is refused and nothing is written."""
    with Session(build, ["--sound", "none"]) as s:
        root = pathlib.Path(s.cwd)
        (root / "radio").mkdir()
        start_vhf(s)
        s.type("1500250")
        s.send("Enter")
        s.wait_text("150.0250MHz", col=20, row=6)
        want = vhf_file_bytes({0: ("150.0250", EMPTY)})

        def save_as(typed, name):
            file_menu(s, "a")
            s.wait_text(" Save File As ", col=41, row=6)
            s.wait_text(name + " ", col=23, row=11)
            clear_field(s, len(name))
            s.type(typed)
            s.send("Enter")

        save_as("radio\\x1", "UNTITLED.RPD")
        s.wait_text("[ C:\\radio\\X1.RPD ]", row=2)
        wait_file(s, root / "radio" / "X1.RPD", want)

        # Now in C:\RADIO: a backslash first means the drive's root.
        save_as("\\y1", "X1.RPD")
        s.wait_text("[ C:\\Y1.RPD ]", row=2)
        wait_file(s, root / "Y1.RPD", want)

        save_as("none\\z1", "Y1.RPD")
        s.wait_text(" Can't find directory ! ", col=28, row=12)
        s.send("Space")
        s.wait_gone(" System Error ")
        s.wait_text("Y1.RPD ", col=23, row=11)  # the dialog stays, with the current name
        s.send("Escape")
        s.wait_gone(" Save File As ")
        s.wait_text("[ C:\\Y1.RPD ]", row=2)
        written = sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())
        assert written == ["Y1.RPD", "radio/X1.RPD"], written


def test_cancel_after_browsing_keeps_the_directory_reached(build):
    with Session(build, ["--sound", "none"]) as s:
        radio = pathlib.Path(s.cwd) / "radio"
        radio.mkdir()
        start_vhf(s)
        open_dialog(s, "C:\\*.RPD")
        s.send("Tab")
        s.wait_until(lambda: s.colours(18, 11) == SELECTED, what="the list to have the focus")
        choose(s, "<radio>")
        s.wait_text("C:\\RADIO\\ ", col=18, row=8)
        s.send("Tab", "Tab")
        s.wait_until(lambda: s.colours(55, 18) == SELECTED, what="Cancel to have the focus")
        s.send("Enter")
        s.wait_gone(" Open a File ")
        s.wait_text("[ C:\\UNTITLED.RPD ]", row=2)

        open_dialog(s, "C:\\RADIO\\*.RPD")
        s.send("Escape")
        s.wait_gone(" Open a File ")

        # Save As writes there, while its line shows the current file's directory.
        file_menu(s, "a")
        s.wait_text(" Save File As ", col=41, row=6)
        s.wait_text("C:\\ ", col=22, row=8)
        clear_field(s, 12)
        s.type("x")
        s.send("Enter")
        s.wait_text("[ C:\\radio\\X.RPD ]", row=2)
        assert (radio / "X.RPD").stat().st_size == 2557


def test_an_accented_name_in_capitals_finds_the_host_file(build):
    with Session(build, ["--sound", "none"]) as s:
        channels = {0: ("151.0125", EMPTY)}
        (pathlib.Path(s.cwd) / "été.rpd").write_bytes(vhf_file_bytes(channels))
        start_vhf(s)
        open_dialog(s, "C:\\*.RPD")
        clear_field(s, 8)
        s.type("c:\\été.rpd")
        s.send("Enter")
        s.wait_until(lambda: "été.rpd" in page(s), what="été.rpd listed")
        s.wait_text("C:\\ÉTÉ.RPD ", col=18, row=8)
        choose(s, "été.rpd")
        s.wait_text("[ C:\\été.rpd ]", row=2)
        s.wait_text("151.0125MHz", col=20, row=6)
        # The save replaces the file by renaming a new one over it: a new
        # inode, and nothing beside it.
        target = pathlib.Path(s.cwd) / "été.rpd"
        before = target.stat().st_ino
        s.send("M-s")
        s.wait_until(lambda: target.stat().st_ino != before, what="été.rpd saved again")
        s.wait_text("F7 Up Load", row=25)
        assert sorted(os.listdir(s.cwd)) == ["été.rpd"]


if __name__ == "__main__":
    tmuxlib.main()
