#!/usr/bin/env python3
"""The channel grid and the tone picker in a real terminal: start-up to a UHF
set, a channel entered with frequencies typed and tones chosen in the picker,
its cells and colours, paging, the leave dialog's Esc and a letter that ends
the program with the terminal restored; then the same start in display
variants "2" and "3", with colours that differ from the colour style."""
import os
import shutil
import tempfile

import tmuxlib
from tmuxlib import Session, expect_colours, expect_cursor, expect_look, look

BLACK, BLUE, GREEN, CYAN, RED, GRAY, DGRAY, YELLOW, WHITE = 0, 1, 2, 3, 4, 7, 8, 14, 15
ARGS = ["--sound", "none"]


def label(ch):
    return "  Ch%3d  " % ch


def start_uhf(s):
    """Logo, any key, UHF in the band window: the grid on channel 1."""
    s.wait_text("KB300V/KB300U  PROGRAMMER", col=28, row=10)
    s.send("Space")
    s.wait_text(" Select Frequency Band ", col=31, row=7)
    s.send("Down")
    # White on black: in variant "3" bold in the terminal's own colours.
    s.wait_until(lambda: s.colours(25, 11) == (WHITE, BLACK) or look(s, 25, 11) == {"bold"},
                 what="UHF row selected")
    s.send("Enter")
    s.wait_text("KB300U", col=74, row=1)
    s.wait_gone(" Select Frequency Band ")
    s.wait_text(label(1), col=4, row=6)


def enter_channel_one(s):
    """Channel 1: receive 450.1250 with DCS 026 inverted, transmit 465.1250
    with CTCSS 100.0."""
    s.type("4501250")
    s.wait_text("450.1250", col=20, row=6)
    expect_cursor(s, 27, 6)
    s.send("Enter")
    s.wait_until(lambda: s.colours(35, 6) == (WHITE, GRAY), what="receive tone current")
    expect_colours(s, 20, 6, DGRAY, GREEN)
    s.send("Enter")
    s.wait_text(" Select Code or Tone ", col=39, row=6)
    s.send("Tab", "Down", "Down", "Space")
    s.wait_until(lambda: s.text_at(37, 12, 1) == "-" and s.colours(36, 12) == (WHITE, GREEN),
                 what="026 selected with the inverse sign")
    s.wait_text(" Inverse(-)", col=22, row=20)
    s.send("Enter")
    s.wait_gone(" Select Code or Tone ")
    s.wait_text("DCS    -026", col=35, row=6)
    # The receive frequency is offered for the transmit side.
    s.wait_text("450.1250", col=50, row=6)
    expect_cursor(s, 50, 6)
    s.type("465")
    s.wait_text("465.1250", col=50, row=6)
    s.send("Enter")
    s.send("Enter")
    s.wait_text(" Select Code or Tone ", col=39, row=6)
    s.send("Tab", "Tab", "NPage")
    s.wait_until(lambda: s.text_at(51, 10, 5) == "100.0" and s.colours(50, 10) == (WHITE, GREEN),
                 what="100.0 Hz selected")
    s.send("Enter")
    s.wait_gone(" Select Code or Tone ")
    s.wait_text("CTCSS 100.0", col=65, row=6)
    expect_cursor(s, 20, 8)


def check_picker_colour_style(s):
    """The picker as the colour style draws it, opened on channel 1's DCS."""
    s.send("Up", "Tab")
    expect_cursor(s, 35, 6, visible=False)
    s.send("Enter")
    s.wait_text(" Select Code or Tone ", col=39, row=6)
    expect_colours(s, 22, 8, BLACK, GREEN)     # a button
    expect_colours(s, 23, 8, YELLOW, GREEN)    # its hot cell
    assert s.text_at(23, 9, 10) == "\u2580" * 10, s.screen_text()  # its shadow
    expect_colours(s, 25, 8, BLACK, GREEN)     # the None word
    expect_colours(s, 39, 8, WHITE, GREEN)     # the DCS word, active
    expect_colours(s, 36, 10, WHITE, GREEN)    # 026 selected, on the top row
    expect_colours(s, 40, 13, BLACK, CYAN)     # DCS box
    expect_colours(s, 40, 6, WHITE, GRAY)      # title
    expect_colours(s, 23, 17, RED, GRAY)       # legend
    assert s.text_at(37, 10, 5) == "-   0", s.screen_text()
    s.send("Escape")
    s.wait_gone(" Select Code or Tone ")
    s.send("BTab", "Down")
    expect_cursor(s, 20, 8)


def test_uhf_channel_in_the_grid(build):
    with Session(build, ARGS, wrap=True) as s:
        start_uhf(s)
        expect_cursor(s, 20, 6)
        expect_colours(s, 20, 6, WHITE, GRAY)      # current cell
        expect_colours(s, 28, 6, YELLOW, GREEN)    # its unit
        expect_colours(s, 22, 4, YELLOW, GREEN)    # current column heading
        expect_colours(s, 3, 3, WHITE, BLUE)       # the frame's inside

        enter_channel_one(s)
        row = s.text_at(4, 6, 72)
        assert row == ("  Ch  1         450.1250MHz    DCS    -026    465.1250MHz    CTCSS 100.0"), row
        for col in (6, 10, 20, 28, 35, 50, 65, 75):
            expect_colours(s, col, 6, DGRAY, GREEN)
        expect_colours(s, 6, 8, YELLOW, GREEN)     # channel 2 marked
        expect_colours(s, 10, 8, YELLOW, GREEN)
        expect_colours(s, 9, 8, DGRAY, GREEN)
        expect_colours(s, 20, 8, WHITE, GRAY)
        expect_colours(s, 67, 4, DGRAY, GREEN)
        expect_colours(s, 22, 4, YELLOW, GREEN)
        check_picker_colour_style(s)

        # Paging: nine forward, seven back, then the last channel.
        s.send("NPage")
        s.wait_text(label(10), col=4, row=6)
        s.wait_text(label(18), col=4, row=22)
        expect_colours(s, 9, 6, YELLOW, GREEN)
        s.send("PPage")
        s.wait_text(label(3), col=4, row=6)
        s.wait_text(label(11), col=4, row=22)
        s.send("C-NPage")
        s.wait_text(label(99), col=4, row=22)
        s.wait_text(label(91), col=4, row=6)
        expect_colours(s, 9, 22, YELLOW, GREEN)
        expect_cursor(s, 20, 22)
        s.send("C-PPage")
        s.wait_text(label(1), col=4, row=6)
        s.wait_text("DCS    -026", col=35, row=6)

        # Down on the last row scrolls by one channel.
        s.send("C-End", "Down")
        s.wait_text(label(10), col=4, row=22)
        s.wait_text(label(2), col=4, row=6)
        expect_cursor(s, 20, 22)

        # Alt+X, Esc: back in the same cell, typing goes on where it was.
        s.type("45")
        s.wait_text("45_.____", col=20, row=22)
        s.send("M-x")
        s.wait_text(" WARNING MESSAGE ")
        s.send("Escape")
        s.wait_gone(" WARNING MESSAGE ")
        expect_cursor(s, 22, 22)
        s.type("9")
        s.wait_text("459.____", col=20, row=22)

        # Alt+X and a letter end the program; the terminal is as it was.
        s.send("M-x")
        s.wait_text(" WARNING MESSAGE ")
        s.type("q")
        result = s.wrapped_result()
        assert result["status"] == 0, result
        assert result["tty_before"] == result["tty_after"], result
        state = s.terminal_state()
        assert not state["alternate_screen"], state
        assert state["cursor_visible"], state
        s.wait_text("kb-e2e: the shell's screen")
        s.finish_wrapper()


def test_field_and_picker_keys(build):
    """The editing keys of a frequency field, the Ctrl keys of the grid and
    the moving keys of the picker, as a terminal sends them."""
    with Session(build, ARGS) as s:
        start_uhf(s)
        s.type("4501250")
        expect_cursor(s, 27, 6)
        for key, col in (("Left", 26), ("Left", 25), ("Left", 24), ("Left", 22),
                         ("Right", 24), ("Home", 20), ("End", 27)):
            s.send(key)
            expect_cursor(s, col, 6)
        s.type("9")
        s.wait_text("450.1259", col=20, row=6)
        expect_cursor(s, 27, 6)
        s.send("Escape")                         # back to the record: still empty
        s.wait_text("___.____", col=20, row=6)
        expect_cursor(s, 20, 6)
        s.type("45")
        s.wait_text("45_.____", col=20, row=6)
        s.send("DC")
        s.wait_text("___.____", col=20, row=6)
        expect_cursor(s, 20, 6)
        s.type("4501250")
        s.send("Enter")
        expect_cursor(s, 35, 6, visible=False)
        s.send("C-Left")
        expect_cursor(s, 20, 6)
        s.wait_text("450.1250", col=20, row=6)
        s.send("C-Right")
        expect_cursor(s, 35, 6, visible=False)

        s.send("Enter")
        s.wait_text(" Select Code or Tone ", col=39, row=6)
        s.send("C-Right", "End")
        s.wait_until(lambda: s.text_at(39, 10, 5) == "  632" and s.colours(36, 21) == (WHITE, GREEN),
                     what="754 selected on the last row")
        s.send("Up", "PPage")
        s.wait_until(lambda: s.text_at(39, 10, 5) == "  466" and s.colours(36, 20) == (WHITE, GREEN),
                     what="627 selected, the highlight kept on row 20")
        expect_colours(s, 36, 21, BLACK, CYAN)
        s.send("C-Right", "Home")
        s.wait_until(lambda: s.colours(49, 10) == (WHITE, GREEN), what="67.0 selected")
        expect_colours(s, 36, 20, BLACK, CYAN)    # DCS no longer active
        s.send("C-Left", "Enter")
        s.wait_gone(" Select Code or Tone ")
        s.wait_text("DCS    +627", col=35, row=6)
        expect_cursor(s, 50, 6)

        s.send("C-End")
        expect_cursor(s, 50, 22)
        s.wait_text("___.____", col=50, row=6)    # the offer of channel 1 left the screen
        s.send("C-Home")
        expect_cursor(s, 50, 6)


def run_variant(build, variant, check):
    cwd = tempfile.mkdtemp(prefix="kb-e2e-grid-")
    try:
        with open(os.path.join(cwd, "video.cfg"), "w") as f:
            f.write(variant)
        with Session(build, ARGS, cwd=cwd) as s:
            start_uhf(s)
            check(s)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


def open_picker(s):
    s.type("4501250")
    s.send("Enter")
    s.wait_until(lambda: s.cursor()[:2] == (35, 6), what="receive tone current")
    s.send("Enter")
    s.wait_text(" Select Code or Tone ", col=39, row=6)


def close_picker(s):
    s.send("Escape")
    s.wait_gone(" Select Code or Tone ")


def test_an_offer_leaves_the_screen_when_a_menu_opens(build):
    """The transmit cell offers the receive frequency; F1 shows what the set
    holds there instead (no transmit frequency), and the offer is back when
    the cell is entered again."""
    def check(s):
        open_picker(s)
        s.send("Enter")                             # no tone
        s.wait_gone(" Select Code or Tone ")
        s.wait_text("450.1250", col=50, row=6)      # the offer
        s.send("F1")
        s.wait_text(" New", col=3, row=3)
        s.wait_text("___.____", col=50, row=6)
        expect_colours(s, 50, 6, WHITE, GRAY)
        s.send("Escape")
        s.wait_gone(" New", col=3, row=3)
        expect_cursor(s, 50, 6)
        assert s.text_at(50, 6, 8) == "___.____", s.screen_text()
        s.send("Tab", "BTab")
        s.wait_text("450.1250", col=50, row=6)
        expect_cursor(s, 50, 6)
    run_variant(build, "1", check)


def test_variant_2(build):
    def check(s):
        expect_colours(s, 3, 3, BLACK, GREEN)      # the frame's inside
        expect_colours(s, 8, 1, RED, GRAY)         # plain menu bar
        expect_colours(s, 20, 6, WHITE, GRAY)
        expect_cursor(s, 20, 6)
        open_picker(s)
        assert s.text_at(23, 9, 10) == " " * 10, s.screen_text()  # no buttons
        expect_colours(s, 22, 8, GRAY, CYAN)       # flat label
        expect_colours(s, 25, 8, BLACK, GREEN)     # "None" lit: white and black swapped
        expect_colours(s, 39, 8, WHITE, GREEN)     # the DCS word
        expect_colours(s, 40, 12, WHITE, CYAN)     # DCS box
        expect_colours(s, 40, 6, BLACK, GRAY)      # title
        close_picker(s)
        expect_colours(s, 35, 6, WHITE, GRAY)      # palette back after closing
        s.send("C-End", "Down")
        s.wait_text(label(10), col=4, row=22)
        expect_colours(s, 15, 23, BLACK, GREEN)    # scrolled-in row
    run_variant(build, "2", check)


def test_variant_3(build):
    """The monochrome palette, shown as a monochrome adapter shows it: gray
    on gray (77h) normal text, white on gray bold, black on gray reversed."""
    def check(s):
        expect_look(s, 3, 3, "bold")               # the frame's inside, white on gray
        expect_look(s, 8, 1)                       # plain menu bar, monochrome red: normal
        expect_look(s, 6, 6)                       # grid text, monochrome: normal
        expect_look(s, 20, 6, "bold")              # the current cell, white on gray
        expect_cursor(s, 20, 6, visible=False)     # the grid cursor shape is 0 here
        open_picker(s)
        expect_look(s, 25, 8, "reverse")           # "None" lit, black on gray
        expect_look(s, 39, 8, "bold")              # the DCS word
        expect_look(s, 40, 12, "bold")             # DCS box
        close_picker(s)
        s.send("C-End", "Down")
        s.wait_text(label(10), col=4, row=22)
        expect_look(s, 15, 23, "bold")             # the frame repainted behind the new row
    run_variant(build, "3", check)


if __name__ == "__main__":
    tmuxlib.main()
