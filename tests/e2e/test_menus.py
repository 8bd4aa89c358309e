#!/usr/bin/env python3
"""The pull-down menus in a real terminal: each menu opened with its F key
and its Alt letter; BCL toggled on an entered channel, the home channel, the
serial number, the scan options, power saving and time-out set with the keys
of their dialogs and pickers, then Alt+S and the saved file compared byte for
byte; the channel summary's paging; and the menus once in variant "3"."""
import os
import pathlib
import shutil
import tempfile

import tmuxlib
from expected_image import vhf_file_bytes
from tmuxlib import Session, expect_colours, expect_cursor, expect_look, start_vhf

BLACK, BLUE, GREEN, CYAN, RED, GRAY, DGRAY, WHITE = 0, 1, 2, 3, 4, 7, 8, 15
ARGS = ["--sound", "none"]

# Menu: F key, Alt key, title column and width, a text of the pull-down at
# its column and row.
MENUS = [
    ("F1", "M-f", 3, 9, " New", 3, 3),
    ("F2", "M-y", 12, 11, " Serial No : ", 12, 3),
    ("F3", "M-p", 23, 12, " Up   Load              F7    ", 23, 3),
    ("F4", "M-c", 35, 20, " Work Channel     ", 35, 11),
    ("F5", "M-o", 55, 11, " Not Used  ", 55, 3),
    ("F6", "M-u", 66, 8, " Chan ", 10, 3),
]


def grid_status(s):
    s.wait_text("F7 Up Load", col=14, row=25)


def test_each_menu_opens_with_its_key_and_its_alt_letter(build):
    with Session(build, ARGS) as s:
        start_vhf(s)
        for fkey, alt, title_x, title_w, text, x, y in MENUS:
            for k in (fkey, alt):
                s.send(k)
                s.wait_text(text, col=x, row=y)
                expect_colours(s, title_x, 1, BLACK, GREEN)
                expect_colours(s, title_x + title_w - 1, 1, BLACK, GREEN)
                assert s.find_text("F7 Up Load") is None, s.screen_text()
                s.send("Escape")
                s.wait_gone(text, col=x, row=y)
                grid_status(s)
                expect_colours(s, title_x, 1, RED, GRAY)
                expect_cursor(s, 20, 6)
        # Right and Left go round; one pull-down at a time.
        s.send("F1", "Left")
        s.wait_text(" Chan ", col=10, row=3)
        s.send("Right")
        s.wait_text(" eXit         Alt+X ", col=3, row=10)
        assert s.find_text(" Chan ") is None
        s.send("Escape")
        grid_status(s)


def test_values_set_in_the_menus_are_saved(build):
    with Session(build, ARGS) as s:
        start_vhf(s)
        # Channel 1: receive 150.0125, the same to transmit.
        s.type("1500125")
        s.send("Enter", "Tab")
        s.wait_text("150.0125", col=50, row=6)
        s.send("Enter")
        s.wait_text("150.0125MHz", col=50, row=6)
        # BCL on.
        s.send("F4")
        s.wait_text("OFF", col=61, row=3)
        s.send("Space")
        s.wait_text("ON  ", col=61, row=3)
        expect_colours(s, 61, 3, BLACK, GREEN)
        s.send("Escape")
        grid_status(s)
        # The serial number, then the home channel.
        s.send("M-y", "Enter")
        s.wait_text(" Set serial no ", col=60, row=3)
        s.type("246810")
        s.send("Enter")
        s.wait_gone(" Set serial no ", col=60, row=3)
        s.wait_text("246810", col=39, row=3)
        s.send("h")
        s.wait_text(" Home Channel ", col=60, row=3)
        s.type("07")
        s.send("Enter")
        s.wait_gone(" Home Channel ", col=60, row=3)
        s.wait_text("07", col=42, row=5)
        # Power saving 600 ms and time-out 60 s in their pickers.
        s.send("p")
        s.wait_until(lambda: s.colours(39, 8) == (WHITE, GREEN), what="the picker")
        s.send("Up", "Up", "Enter")
        s.wait_text("600mSEC ", col=39, row=8)
        s.send("t")
        s.wait_until(lambda: s.colours(39, 9) == (WHITE, GREEN), what="the picker")
        s.send("Up", "Up", "Up", "Up", "Enter")
        s.wait_text("60  SEC ", col=39, row=9)
        expect_colours(s, 39, 9, BLACK, GREEN)
        # Scan on, attack 2 s, resume 2 s.
        s.send("s")
        s.wait_text(" Scan ", col=45, row=6)
        s.send("Down")
        s.wait_text(" (X) On", col=22, row=9)
        s.send("Tab", "Down", "Down", "Tab", "Up")
        s.wait_text(" (X) 2 sec", col=22, row=13)
        s.wait_text(" (X) 2 sec", col=22, row=19)
        s.send("Enter")
        s.wait_gone(" Scan ", col=45, row=6)
        s.send("Escape")
        grid_status(s)
        expect_cursor(s, 65, 6, visible=False)  # back on the transmit tone
        # Alt+S writes all of it.
        s.send("M-s")
        target = pathlib.Path(s.cwd) / "UNTITLED.RPD"
        want = vhf_file_bytes({0: ("150.0125", "150.0125")},
                             {1: "24", 2: "68", 3: "10", 6: "07", 7: "22", 8: "04", 9: "02",
                              10: "82"},
                             {0: "D4"})
        s.wait_until(lambda: target.is_file() and target.read_bytes() == want,
                     what="the saved file; it has %r"
                     % (target.read_bytes()[:120] if target.is_file() else None))
        # Opened again, the menu shows the stored values.
        s.send("F2")
        s.wait_text("246810", col=39, row=3)
        assert s.text_at(39, 8, 8) == "600mSEC ", s.screen_text()
        assert s.text_at(39, 9, 8) == "60  SEC ", s.screen_text()


def test_summary_pages_and_channel_options_move_the_work_channel(build):
    with Session(build, ARGS) as s:
        start_vhf(s)
        s.send("F6")
        s.wait_text("   1  ", col=9, row=4)
        expect_colours(s, 40, 4, BLACK, GREEN)
        for _ in range(10):
            s.send("Down")
        s.wait_text("  11  ", col=9, row=13)
        s.wait_text("   2  ", col=9, row=4)
        expect_colours(s, 40, 13, BLACK, GREEN)
        s.send("Escape")
        grid_status(s)
        # PgUp in Channel options: the next channel, scrolling at the page's end.
        s.send("C-End", "F4")
        s.wait_text("09 CH", col=60, row=11)
        s.send("PPage")
        s.wait_text("10 CH", col=60, row=11)
        s.wait_text("  Ch 10  ", col=4, row=22)
        expect_colours(s, 35, 1, BLACK, GREEN)
        s.send("Escape")
        grid_status(s)
        expect_cursor(s, 20, 22)
        expect_colours(s, 6, 22, 14, GREEN)


def test_the_menus_in_variant_3(build):
    cwd = tempfile.mkdtemp(prefix="kb-e2e-menus-")
    try:
        with open(os.path.join(cwd, "video.cfg"), "w") as f:
            f.write("3")
        with Session(build, ARGS, cwd=cwd) as s:
            start_vhf(s)
            expect_cursor(s, 20, 6, visible=False)  # the grid's cursor shape is 0 here
            # The plain style marks the selected item with a visible cursor.
            s.send("F1")
            s.wait_text(" Open...            ", col=3, row=4)
            expect_cursor(s, 4, 3)
            s.send("Down")
            expect_cursor(s, 4, 4)
            s.send("Right")
            s.wait_text(" Serial No : ", col=12, row=3)
            expect_cursor(s, 13, 3)
            s.send("Right", "Right")
            s.wait_text(" BCL ", col=35, row=3)
            s.send("End")
            expect_cursor(s, 36, 9)
            s.send("Space")  # no frequency: refused
            s.wait_text("R,Tx frequency not entered !", row=12)
            s.send("Space")
            s.wait_gone("R,Tx frequency not entered !")
            expect_cursor(s, 36, 9)
            s.send("Right", "Right")
            s.wait_text("   1  ", col=9, row=4)
            expect_cursor(s, 10, 4)
            s.send("Down")
            expect_cursor(s, 10, 5)
            # The scan dialog swaps black and white while it is open.
            s.send("F2", "End", "Enter")
            s.wait_text(" Scan ", col=45, row=6)
            expect_look(s, 40, 7, "bold")   # a label without the focus: white on gray
            s.send("Escape")
            s.wait_gone(" Scan ", col=45, row=6)
            expect_look(s, 12, 3, "reverse")   # the menu's text black on gray again
            s.send("Escape")
            grid_status(s)
            expect_cursor(s, 20, 6, visible=False)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    tmuxlib.main()
