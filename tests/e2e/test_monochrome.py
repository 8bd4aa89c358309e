#!/usr/bin/env python3
"""Display variant "3" in a real terminal: with video.cfg holding "3" every
screen is shown as a monochrome adapter shows its attributes, in the
terminal's own colours, so that no character is drawn in the colour of its
background: the logo, the band window, the grid, each menu, the tone picker,
the file dialogs, a message and the leave dialog."""
import os
import shutil
import tempfile

import tmuxlib
from tmuxlib import Session, expect_look, start_vhf

OWN_FOREGROUND, OWN_BACKGROUND = 7, 0  # the terminal's own colours, light on dark


def expect_readable(s, what):
    """No character on the pane is shown in its background's colour."""
    bad = []
    for row, cells in enumerate(s.cells(), 1):
        for col, cell in enumerate(cells, 1):
            if cell.char == " ":
                continue
            fg = OWN_FOREGROUND if cell.fg is None else cell.fg
            bg = OWN_BACKGROUND if cell.bg is None else cell.bg
            if "reverse" in cell.attrs:
                fg, bg = bg, fg
            if fg == bg:
                bad.append((col, row, cell))
    assert not bad, (what, bad[:5], s.screen_text())


def test_every_screen_of_the_monochrome_variant_can_be_read(build):
    cwd = tempfile.mkdtemp(prefix="kb-e2e-mono-")
    try:
        with open(os.path.join(cwd, "video.cfg"), "w") as f:
            f.write("3")
        with Session(build, ["--sound", "none"], cwd=cwd) as s:
            s.wait_text("KB300V/KB300U  PROGRAMMER", col=28, row=10)
            expect_look(s, 28, 10, "reverse")  # black on gray
            expect_readable(s, "the logo")
            s.send("Space")
            s.wait_text(" Select Frequency Band ", col=31, row=7)
            expect_readable(s, "the band window")
            s.send("Enter")
            s.wait_gone(" Select Frequency Band ")
            s.wait_text("  Ch  1  ", col=4, row=6)
            expect_look(s, 4, 1)                 # " F1 File": normal text
            expect_look(s, 20, 6, "bold")        # the current cell, white on gray
            expect_look(s, 20, 8)                # another cell, gray on gray: normal
            expect_readable(s, "the grid")

            for key, text, col, row in (("F1", " Open...", 3, 4), ("F2", " Serial No : ", 12, 3),
                                        ("F3", " Up   Load", 23, 3), ("F4", " Work Channel", 35, 11),
                                        ("F5", " Not Used  ", 55, 3), ("F6", " Chan ", 10, 3)):
                s.send(key)
                s.wait_text(text, col=col, row=row)
                expect_readable(s, key + " menu")
                s.send("Escape")
                s.wait_gone(text, col=col, row=row)

            s.type("1500000")
            s.send("Enter", "Enter")
            s.wait_text(" Select Code or Tone ", col=39, row=6)
            expect_readable(s, "the tone picker")
            s.send("Tab")
            expect_readable(s, "the tone picker's DCS list")
            s.send("Escape")
            s.wait_gone(" Select Code or Tone ")

            s.send("F1")
            s.wait_text(" Open...", col=3, row=4)
            s.type("o")
            s.wait_text(" Open a File ", col=34, row=5)
            expect_readable(s, "the Open dialog")
            s.send("Escape")
            s.wait_gone(" Open a File ")
            s.send("F1")
            s.wait_text(" Open...", col=3, row=4)
            s.type("a")
            s.wait_text(" Save File As ", col=41, row=6)
            expect_readable(s, "the Save As dialog")
            s.send("End", *["BSpace"] * 12)
            s.type("*")
            s.send("Enter")
            s.wait_text("Can't save this filename !")
            expect_readable(s, "a message")
            s.send("Space", "Escape")
            s.wait_gone(" Save File As ")

            s.send("M-x")
            s.wait_text(" WARNING MESSAGE ")
            expect_readable(s, "the leave dialog")
            s.send("q")
            assert s.wait_exit() == 0
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    tmuxlib.main()
