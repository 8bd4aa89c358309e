#!/usr/bin/env python3
"""Frequency rules in a real terminal: a frequency off the channel raster and
one outside the band are refused on Enter with the message on the status line
(white on red, cursor hidden); a key, even a cursor key, only takes the
message away, and the status line and the cursor come back. Frequencies on
the 5 kHz and the 6.25 kHz raster are stored."""
import tmuxlib
from tmuxlib import Session, start_vhf

RED, GRAY, WHITE, BLACK = 4, 7, 15, 0
ARGS = ["--sound", "none"]
MESSAGE = " Invalid frequency entered. Press any key to continue... "


def expect_refused(s, digits, shown):
    s.type(digits)
    s.wait_text(shown, col=20, row=6)
    s.send("Enter")
    s.wait_text(MESSAGE, col=13, row=25)
    s.wait_until(lambda: s.colours(13, 25) == (WHITE, RED), what="the message in white on red")
    s.wait_until(lambda: not s.cursor()[2], what="the cursor hidden")
    s.send("Down")  # taken whole by the wait: the grid does not move
    s.wait_text("F7 Up Load", col=14, row=25)
    s.wait_until(lambda: s.colours(14, 25) == (RED, GRAY), what="the status line restored")
    s.wait_until(lambda: s.cursor()[2], what="the cursor shown again")
    s.wait_text(shown, col=20, row=6)
    # Leaving the cell shows that the record was not changed.
    s.send("Tab")
    s.wait_until(lambda: s.cursor()[:2] == (35, 6), what="the receive tone cell of channel 1, "
                 "have %r" % (s.cursor(),))
    s.send("BTab")
    s.wait_text("___.____", col=20, row=6)
    s.wait_until(lambda: s.cursor() == (20, 6, True), what="back on the receive frequency")

def test_off_raster_and_out_of_band_are_refused(build):
    with Session(build, ARGS) as s:
        start_vhf(s)
        expect_refused(s, "1480010", "148.0010")   # neither 5 kHz nor 6.25 kHz
        expect_refused(s, "1470000", "147.0000")   # below the VHF band
        expect_refused(s, "4500000", "450.0000")   # a UHF frequency in a VHF set


def test_raster_frequencies_are_stored(build):
    with Session(build, ARGS) as s:
        start_vhf(s)
        s.type("1480125")                           # 6.25 kHz raster
        s.send("Enter")
        s.wait_until(lambda: s.cursor()[:2] == (35, 6), what="the receive tone cell current")
        s.send("Tab")
        s.wait_until(lambda: s.cursor()[:2] == (50, 6), what="the transmit frequency cell")
        s.send("Del")
        s.type("1750000")                           # 5 kHz raster, the top of the band
        s.send("Enter")
        s.wait_text("148.0125MHz         NO        175.0000MHz", col=20, row=6)
        assert s.find_text(MESSAGE) is None, s.screen_text()


if __name__ == "__main__":
    tmuxlib.main()
