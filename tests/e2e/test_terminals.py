#!/usr/bin/env python3
"""Terminal types other than tmux's own, in a real terminal: the Linux
console's description and the VT100's have no alternate screen, so leaving
(and an ending signal) must clear the screen itself and leave the cursor at
its top-left; their key lists lack most of what tmux sends, and the keys
still work while unknown sequences type nothing. A stop request changes
nothing on the screen. The frames' lines are whole under xterm-256color,
tmux-256color and screen. The notice for a terminal that is too small can be
left with q and Ctrl+C, and asks first when the set has unsaved changes."""

import os
import signal

import tmuxlib
from tmuxlib import Session

NO_ALTERNATE_SCREEN = ("linux", "vt100")
AFTER = "kb-e2e: after the program"


def start(build, term, **kw):
    s = Session(build, ["--sound", "none"], term=term, wrap=True, **kw)
    s.wait_text(" Press any key to continue... ")
    return s


def to_the_grid(s):
    s.send("Space")
    s.wait_text(" Select Frequency Band ")
    s.send("Enter")
    s.wait_gone(" Select Frequency Band ")


def expect_clean_end(s, status, what, shell_lines=0):
    """The program ended with status; the terminal is as the shell had it and
    the pane holds nothing but what the shell wrote after it (its report of
    a signal, then the wrapper's line), from the top-left."""
    result = s.wrapped_result()
    assert result["status"] == status, (what, result)
    assert result["tty_after"] == result["tty_before"], what
    state = s.terminal_state()
    assert not state["alternate_screen"] and state["cursor_visible"], (what, state)
    assert not state["keypad"], (what, state)
    lines = s.screen()
    assert lines[shell_lines].rstrip() == AFTER, (what, s.screen_text())
    assert all(line.strip() for line in lines[:shell_lines]), (what, s.screen_text())
    assert all(not line.strip() for line in lines[shell_lines + 1:]), (what, s.screen_text())
    assert s.cursor()[:2] == (1, shell_lines + 2), (what, s.cursor())
    s.finish_wrapper()


def test_start_and_leave_without_an_alternate_screen(build):
    for term in NO_ALTERNATE_SCREEN:
        with start(build, term) as s:
            to_the_grid(s)
            s.send("M-x")
            s.wait_text(" WARNING MESSAGE ", col=32, row=8)
            s.send("q")
            expect_clean_end(s, 0, term)


def test_signals_without_an_alternate_screen(build):
    for term in NO_ALTERNATE_SCREEN:
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV):
            with start(build, term) as s:
                to_the_grid(s)
                os.kill(s.program_pid(), sig)
                expect_clean_end(s, 128 + sig, (term, sig.name), shell_lines=1)


def test_keys_the_description_does_not_list(build):
    for term in NO_ALTERNATE_SCREEN:
        with start(build, term) as s:
            to_the_grid(s)
            # tmux sends F8 as Esc [ 19 ~, which neither description lists:
            # the Down Load starts and no digit reaches the field.
            s.send("F8")
            s.wait_text("                     - Down Load -                      ", col=12, row=8)
            s.send("n")
            s.wait_gone("Are you ready ? (Y/N)")
            assert s.text_at(20, 6, 8) == "___.____", (term, s.screen_text())
            # A sequence no key sends types nothing; the digit after it does.
            s.type("\x1b[99~1")
            s.wait_text("1__.____", col=20, row=6)
            s.send("C-Right")  # Esc [ 1 ; 5 C: the next column
            s.wait_until(lambda: s.cursor()[:2] == (35, 6), 2, f"{term}: the Rx tone cell")
            s.send("F7")  # Esc [ 18 ~
            s.wait_text("                      - Up Load -                       ", col=12, row=8)
            s.send("n")
            s.wait_gone("Are you ready ? (Y/N)")
            s.send("M-x")
            s.wait_text(" WARNING MESSAGE ")
            s.send("Space")
            expect_clean_end(s, 0, term)


def test_a_stop_request_leaves_the_screen_as_it_is(build):
    """SIGTSTP from another process is refused: the screen keeps what it
    showed and the keys go on working."""
    for term in NO_ALTERNATE_SCREEN:
        with start(build, term) as s:
            to_the_grid(s)
            before = s.screen_text()
            os.kill(s.program_pid(), signal.SIGTSTP)
            s.type("1")
            s.wait_text("1__.____", col=20, row=6)
            assert s.screen_text().replace("1__.____", "___.____", 1) == before, term
            s.send("M-x")
            s.wait_text(" WARNING MESSAGE ")
            s.send("Space")
            expect_clean_end(s, 0, term)


def frame_line(line, left, fill, right, title=""):
    """The line is the frame's: its corners, then nothing but the fill
    character on both sides of the title."""
    assert line[0] == left and line[-1] == right, line
    inner = line[1:-1]
    if title:
        assert title in inner, line
        inner = inner.replace(title, "", 1)
    assert inner == fill * len(inner), line


def test_frame_lines_under_each_terminal_type(build):
    """The frames' lines are whole however the terminal repeats characters:
    tmux ignores a repeat of one outside ASCII."""
    for term in ("xterm-256color", "tmux-256color", "screen"):
        with Session(build, ["--sound", "none"], term=term) as s:
            s.wait_text(" Press any key to continue... ")
            to_the_grid(s)
            s.wait_text("  Ch  1  ", col=4, row=6)
            lines = s.screen()
            frame_line(lines[1], "╔", "═", "╗", "[ C:\\UNTITLED.RPD ]")
            frame_line(lines[23], "╚", "═", "╝")
            s.send("F1")
            s.wait_text(" Open...", col=3, row=4)
            lines = s.screen()
            frame_line(lines[1][1:23], "┌", "─", "┐")
            frame_line(lines[6][1:23], "├", "─", "┤")
            frame_line(lines[10][1:23], "└", "─", "┘")
            s.send("Escape")
            s.wait_gone(" Open...", col=3, row=4)
            frame_line(s.screen()[1], "╔", "═", "╗", "[ C:\\UNTITLED.RPD ]")


def start_small(build):
    s = Session(build, rows=24, wrap=True)
    s.wait_text("80 x 24")
    s.wait_text("or press q to leave.")
    s.send("x", "Up")  # other keys are dropped
    return s


def expect_notice_end(s, status, what):
    result = s.wrapped_result()
    assert result["status"] == status, (what, result)
    assert result["tty_after"] == result["tty_before"], what
    state = s.terminal_state()
    assert not state["alternate_screen"] and state["cursor_visible"], (what, state)
    # The shell's own screen is back.
    s.wait_text("kb-e2e: the shell's screen", col=1)
    s.finish_wrapper()


def test_the_size_notice_can_be_left(build):
    for key, status in (("q", 0), ("C-c", 130)):
        with start_small(build) as s:
            s.send(key)
            expect_notice_end(s, status, key)


def test_the_size_notice_asks_before_unsaved_work_is_left(build):
    """A set changed since it was saved: q at the notice asks first, any key
    but y goes back to the notice, y leaves. In a narrow window the notice's
    lines are broken between words."""
    with Session(build, ["--sound", "none"], wrap=True) as s:
        s.wait_text(" Press any key to continue... ")
        to_the_grid(s)
        s.type("1500250")
        s.send("Enter")
        s.wait_text("150.0250MHz", col=20, row=6)
        s.resize(40, 24)
        s.wait_text("this one is 40 x 24.", col=1)
        lines = [line.rstrip() for line in s.screen() if line.strip()]
        assert " ".join(lines) == ("This program needs a terminal of at least 80 x 25; this one is "
                                   "40 x 24. Make the window larger to carry on, or press q to "
                                   "leave."), s.screen_text()
        s.send("q")
        s.wait_text("not saved.", col=1)
        s.send("n")
        s.wait_text("or press q to leave.", col=1)
        s.send("q")
        s.wait_text("Press y to leave without saving them,", col=1)
        s.send("y")
        expect_notice_end(s, 0, "y")


if __name__ == "__main__":
    tmuxlib.main()
