"""Start-up in a real terminal: the logo over the grid, the band window after
its key, leaving with the terminal as it was, signals, small and large
windows, an idle program, and a terminal that goes away."""

import os
import signal
import time

import tmuxlib
from tmuxlib import Session

BLACK, RED, GRAY, YELLOW, WHITE = 0, 4, 7, 14, 15

LOGO = [  # column, row, text, PC colours
    (28, 10, "KB300V/KB300U  PROGRAMMER", (BLACK, GRAY)),
    (35, 12, "Version 1.31", (BLACK, GRAY)),
    (27, 14, "Kelvaro Radio Engineering Ltd", (BLACK, GRAY)),
    (35, 15, "  98.10.1", (BLACK, GRAY)),
    (25, 16, " Press any key to continue... ", (WHITE, RED)),
]


def wait_logo(s, col_offset=0, row_offset=0):
    s.wait_text(LOGO[-1][2], col=LOGO[-1][0] + col_offset, row=LOGO[-1][1] + row_offset)


def check_logo(s, col_offset=0, row_offset=0):
    cells = s.cells()
    for col, row, text, colours in LOGO:
        col, row = col + col_offset, row + row_offset
        assert s.text_at(col, row, len(text)) == text, (text, s.screen_text())
        for i in range(len(text)):
            c = cells[row - 1][col - 1 + i]
            got = (tmuxlib.pc_colour(c.fg), tmuxlib.pc_colour(c.bg))
            assert got == colours, f"{text!r} column {col + i}: {got}, want {colours}"
    # The window's frame, black on gray, from (13, 8) to (66, 17).
    assert cells[7 + row_offset][12 + col_offset].char == "\u2554"
    assert cells[16 + row_offset][65 + col_offset].char == "\u255d"


def process_gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def test_logo_then_band_window_then_leave(build):
    with Session(build, wrap=True) as s:
        wait_logo(s)
        check_logo(s)
        # The new set's grid left the cursor on channel 1's Rx frequency.
        s.wait_until(lambda: s.cursor() == (20, 6, True), 2, "the cursor at (20, 6)")

        s.send("Up")  # an extended key: one key, both halves taken
        s.wait_text(" Select Frequency Band ", col=31, row=7)
        assert s.colours(31, 7) == (YELLOW, GRAY)
        assert s.find_text("PROGRAMMER") is None

        s.send("Escape")
        s.wait_gone(" Select Frequency Band ")
        s.send("M-x")
        s.wait_text(" WARNING MESSAGE ", col=32, row=8)
        s.send("q")

        result = s.wrapped_result()
        assert result["status"] == 0
        assert result["tty_after"] == result["tty_before"]
        state = s.terminal_state()
        assert state == {"alternate_screen": False, "cursor_visible": True,
                         "keypad": False, "keypad_cursor": False}, state
        # The shell's own screen is back.
        s.wait_text("kb-e2e: the shell's screen", col=1)
        s.finish_wrapper()
        assert s.wait_exit() == 0


def test_signals_at_the_logo_restore_the_terminal(build):
    # Ending signals, and fatal ones (restored, then the default action).
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT,
                signal.SIGSEGV, signal.SIGABRT):
        with Session(build, wrap=True) as s:
            wait_logo(s)
            pid = s.program_pid()
            os.kill(pid, sig)
            result = s.wrapped_result()
            assert result["status"] == 128 + sig, (sig.name, result)
            assert result["tty_after"] == result["tty_before"], sig.name
            state = s.terminal_state()
            assert not state["alternate_screen"] and state["cursor_visible"], (sig.name, state)
            assert not state["keypad"], (sig.name, state)
            s.wait_text("kb-e2e: the shell's screen", col=1)
            assert process_gone(pid), sig.name


def test_small_terminal_shows_a_notice_until_it_is_large_enough(build):
    with Session(build, rows=24) as s:
        s.wait_text("80 x 25")
        s.wait_text("80 x 24")
        assert s.find_text("PROGRAMMER") is None
        read = s.bytes_read()
        s.type("a")  # dropped: the logo must still be waiting afterwards
        s.wait_until(lambda: s.bytes_read() > read, what="the notice to read the key")
        s.resize(80, 25)
        wait_logo(s)
        check_logo(s)
        assert s.find_text("80 x 24") is None
        assert s.find_text("Select Frequency Band") is None
        s.send("Enter")
        s.wait_text(" Select Frequency Band ", col=31, row=7)


def test_centred_in_a_larger_terminal(build):
    with Session(build, cols=100, rows=31) as s:
        wait_logo(s, 10, 3)
        check_logo(s, 10, 3)
        assert s.text_at(1, 1, 10) == " " * 10
        s.resize(90, 27)
        wait_logo(s, 5, 1)
        check_logo(s, 5, 1)


def test_idle_program_uses_no_cpu(build):
    with Session(build) as s:
        wait_logo(s)
        pid = s.program_pid()
        ns0, ticks0 = tmuxlib.cpu_ns(pid), tmuxlib.cpu_seconds(pid)
        time.sleep(2.0)  # measuring idleness: a fixed time is the point
        ns1, ticks1 = tmuxlib.cpu_ns(pid), tmuxlib.cpu_seconds(pid)
        if ns0 is not None and ns1 is not None:
            assert ns1 - ns0 < 5_000_000, f"{(ns1 - ns0) / 1e6:.2f} ms of CPU in 2 s idle"
        assert ticks1 - ticks0 <= 0.01, f"{ticks1 - ticks0:.2f} s of CPU in 2 s idle"


def test_program_ends_when_its_terminal_goes_away(build):
    s = Session(build)
    try:
        wait_logo(s)
        pid = s.program_pid()
    finally:
        s.kill()  # the tmux server hangs up the pane's terminal
    deadline = time.monotonic() + 5
    while not process_gone(pid):
        assert time.monotonic() < deadline, "the program outlived its terminal"
        time.sleep(0.02)


def test_no_terminal_is_a_clear_error(build):
    import subprocess
    prog = os.path.join(os.path.abspath(build), "kb300prog")
    for env_term, stdin in (("xterm-256color", subprocess.DEVNULL), ("no-such-terminal", None),
                            (None, None)):
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        if env_term:
            env["TERM"] = env_term
        if stdin is None:
            # A terminal for input and output, the type unknown or missing.
            with Session(build, command=["sh", "-c",
                                         f"{'TERM=' + env_term if env_term else 'unset TERM;'} "
                                         f"{prog} 2>err.txt; echo status=$? >>err.txt; "
                                         "read x"]) as s:
                path = os.path.join(s.cwd, "err.txt")
                s.wait_until(lambda: "status=" in open(path).read() if os.path.exists(path)
                             else False, 5, "the program to fail")
                text = open(path).read()
                assert "status=1" in text, text
                want = "no-such-terminal" if env_term else "TERM"
                assert want in text and "kb300prog:" in text, text
                assert "\x1b" not in text, text
        else:
            r = subprocess.run([prog], stdin=stdin, capture_output=True, text=True, env=env,
                               timeout=10)
            assert r.returncode == 1, r
            assert "terminal" in r.stderr and "\x1b" not in r.stdout + r.stderr, r


if __name__ == "__main__":
    tmuxlib.main()
