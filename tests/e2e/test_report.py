#!/usr/bin/env python3
"""File -> Print all in a real terminal: the customer window, the report's
bytes in a --printer file, Esc printing nothing, a printer that is not
ready or is the file being edited, a file whose fields hold controls, and
lp (a stand-in on PATH that records its arguments and input, one that
fails, and one that takes the job only after 5 s)."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

import tmuxlib
from expected_image import vhf_file_bytes
from tmuxlib import Session, enter_two_channels, start_vhf

EMPTY = "___.____"
RULE = "-" * 76


def sp(n):
    return " " * n


def channel_row(number, rx, tx, tx_inhibit):
    """A channel line of a new set's channel: no tones, 25 kHz, BCL, BCLO and
    penalty timer off, scan on; tx_inhibit as stored (1: transmission allowed)."""
    return ("%02d" % number + sp(2) + rx + sp(3) + " NO " + sp(3) + tx + sp(3) + " NO "
            + sp(3) + " 25 " + sp(3) + "Off" + sp(3) + "Off" + sp(4) + "On " + sp(4) + "Off"
            + sp(3) + ("Off" if tx_inhibit else "On ") + sp(4))


def expected_report(date, customer, printed_by, rows):
    """The report of a new VHF set with the given channel lines."""
    lines = ["", "", "                               ## Radio Data ## ", "",
             sp(46) + "Date       : " + date,
             sp(46) + "Customer   : " + customer,
             sp(46) + "Serial No. : 000000",
             sp(46) + "Printed By : " + printed_by,
             "[1] Channel List", "", "-" * 78,
             "Ch |  R-Frq  | R-Ton |  T-Frq  | T-Ton | Spc | BCL | BCLO | Scan | PNT | TxIn ",
             "=" * 78]
    for row in rows:
        lines += [row, RULE]
    lines += ["", "[2] System Options List", "",
              "    (1) Last Channel No  " + sp(8) + "=> 00 CH",
              "    (2) Home Channel No  " + sp(7) + " => Off",
              "    (3) Power Saving time" + sp(7) + " =>     Off",
              "    (4) Tx Time Out Timer" + sp(7) + " => off    ",
              "    (5) Beep Tone         " + sp(6) + " => Enable",
              "    (6) Scan            " + sp(8) + " => Disable"]
    return "".join(line + "\r\n" for line in lines).encode("latin-1") + b"\f"


def today():
    return time.strftime("%m/%d/%Y")



TWO_ROWS = [channel_row(1, "150.0250", EMPTY, 0), channel_row(2, "151.5000", "151.5000", 1)]


def choose_print_all(s):
    """F1 opens the File menu; its hot letter P runs Print all."""
    s.send("F1")
    s.wait_text(" Print all", col=3, row=8)
    s.type("p")


def open_print_all(s):
    choose_print_all(s)
    s.wait_text(" Customer Info", col=34, row=6)


def grid_back(s):
    s.wait_gone(" Customer Info")
    s.wait_text("F7 Up Load", row=25)


def printer_error(s):
    """The message, acknowledged with a key."""
    s.wait_text(" Printer Error !", col=32, row=12)
    s.wait_text(" System Error ", col=33, row=10)
    s.send("Space")
    s.wait_gone(" Printer Error !")
    grid_back(s)


def fake_lp(body):
    """A directory holding an lp script that records its arguments into
    args, then runs body ($OUT is the directory)."""
    out = tempfile.mkdtemp(prefix="kb-e2e-lp-")
    os.mkdir(os.path.join(out, "bin"))
    script = os.path.join(out, "bin", "lp")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n"
                f"OUT='{out}'\n"
                'printf "%s\\n" "$@" > "$OUT/args"\n'
                f"{body}\n")
    os.chmod(script, 0o755)
    return pathlib.Path(out)


def session_with_path(build, path, args=("--sound", "none")):
    """The program with PATH set as given (tmux puts its own PATH into a
    new pane's environment, so it is set by env(1) inside the pane)."""
    program = os.path.join(os.path.abspath(build), "kb300prog")
    return Session(build, command=["/usr/bin/env", f"PATH={path}", program, *args])


def test_print_all_writes_the_report_to_the_printer_file(build):
    out = pathlib.Path(tempfile.mkdtemp(prefix="kb-e2e-prn-"))
    try:
        target = out / "report.prn"
        target.write_bytes(b"an older, longer job" * 100)
        with Session(build, ["--sound", "none", "--printer", str(target)]) as s:
            start_vhf(s)
            enter_two_channels(s)
            open_print_all(s)
            assert s.colours(35, 6) == (14, 7)  # the title, yellow on gray
            assert s.text_at(25, 8, 11) == "Customer  :"
            assert s.text_at(25, 10, 11) == "Printed By:"
            assert s.colours(40, 8) == (15, 0)  # the field being edited
            before = today()
            s.type("ACME Taxi")
            s.send("Enter")
            s.wait_until(lambda: s.colours(40, 10) == (15, 0), what="the printed-by field")
            assert s.text_at(37, 8, 9) == "ACME Taxi" and s.colours(40, 8) == (0, 7)
            s.type("J. Smith")
            s.send("Down")  # Down in the printed-by field prints too
            grid_back(s)
            after = today()
            want = {expected_report(d, "ACME Taxi", "J. Smith", TWO_ROWS) for d in (before, after)}
            s.wait_until(lambda: target.read_bytes() in want,
                         what=f"the report in {target}; it has {target.read_bytes()[:300]!r}")
            assert s.find_text("Printer Error") is None
            assert sorted(p.name for p in out.iterdir()) == ["report.prn"]
    finally:
        shutil.rmtree(out, ignore_errors=True)


def test_esc_in_either_field_prints_nothing(build):
    out = pathlib.Path(tempfile.mkdtemp(prefix="kb-e2e-prn-"))
    try:
        target = out / "report.prn"
        with Session(build, ["--sound", "none", "--printer", str(target)]) as s:
            start_vhf(s)
            open_print_all(s)
            s.type("ACME")
            s.send("Escape")
            grid_back(s)
            open_print_all(s)
            s.type("ACME")
            s.send("Up")  # stays in the customer field
            s.type("X")
            s.send("Enter")
            s.wait_until(lambda: s.colours(40, 10) == (15, 0), what="the printed-by field")
            assert s.text_at(37, 8, 4) == "XCME"
            s.type("Jo")
            s.send("Escape")
            grid_back(s)
            assert not target.exists()
            # The grid has the keyboard again: typing enters a frequency.
            s.type("1500250")
            s.send("Enter")
            s.wait_text("150.0250MHz", row=6)
        assert not target.exists()
    finally:
        shutil.rmtree(out, ignore_errors=True)


def test_a_directory_as_printer_shows_printer_error(build):
    with Session(build, ["--sound", "none", "--printer", "."]) as s:
        start_vhf(s)
        open_print_all(s)
        s.send("Enter", "Enter")
        printer_error(s)
        assert sorted(os.listdir(s.cwd)) == []


def test_lp_gets_the_raw_report_on_its_input(build):
    # The stand-in holds the job until the test has seen " Printing...".
    lp = fake_lp('cat > "$OUT/input"\n'
                 'n=0; while [ ! -e "$OUT/go" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n'
                 'echo "request id is fake-1 (1 file(s))"')
    try:
        with session_with_path(build, f"{lp / 'bin'}:/usr/bin:/bin") as s:
            start_vhf(s)
            enter_two_channels(s)
            open_print_all(s)
            before = today()
            s.type("Dealer")
            s.send("Enter", "Enter")
            s.wait_text(" Printing...", col=13, row=25)
            assert s.find_text(" Customer Info") is None
            (lp / "go").touch()
            grid_back(s)
            after = today()
            assert (lp / "args").read_text().split("\n") == ["-o", "raw", ""]
            assert (lp / "input").read_bytes() in {
                expected_report(d, "Dealer", "", TWO_ROWS) for d in (before, after)}
            assert s.find_text("request id") is None  # lp's output is not on the screen
            assert s.find_text("Printer Error") is None
    finally:
        shutil.rmtree(lp, ignore_errors=True)


def test_lp_failing_or_missing_shows_printer_error(build):
    failing = fake_lp('cat > /dev/null; echo "lp: Error - no default destination" >&2; exit 1')
    empty = pathlib.Path(tempfile.mkdtemp(prefix="kb-e2e-nolp-"))
    try:
        for what, path in (("lp fails", failing / "bin"), ("no lp", empty)):
            full_path = str(path) if what == "no lp" else f"{path}:/usr/bin:/bin"
            with session_with_path(build, full_path) as s:
                start_vhf(s)
                open_print_all(s)
                s.send("Enter", "Enter")
                if what == "no lp":
                    s.wait_text(" lp not found: install cups-client or use --printer FILE ",
                                col=11, row=12)
                    s.send("Space")
                    grid_back(s)
                else:
                    printer_error(s)
                assert s.find_text("no default destination") is None, what
        assert (failing / "args").exists()
    finally:
        shutil.rmtree(failing, ignore_errors=True)
        shutil.rmtree(empty, ignore_errors=True)


def set_file(serial=("00", "00", "00")):
    """A new VHF set's file, one channel at 150.0250 MHz, with the serial
    number's three entries as given."""
    return vhf_file_bytes({0: ("150.0250", "___.____")}, header=dict(zip((1, 2, 3), serial)))


def editor_with(s):
    """Past the logo to the grid of the file the editor was started with."""
    s.wait_text("Press any key to continue...")
    s.send("Space")
    s.wait_text("F7 Up Load", row=25)


def test_print_all_onto_the_file_being_edited_prints_nothing(build):
    with tempfile.TemporaryDirectory() as d:
        set_path = pathlib.Path(d) / "set.rpd"
        set_path.write_bytes(set_file())
        os.symlink("set.rpd", os.path.join(d, "printer.prn"))
        with Session(build, ["--sound", "none", "--printer", "printer.prn", "set.rpd"], cwd=d) as s:
            editor_with(s)
            choose_print_all(s)
            s.wait_text(" The printer is the file being edited ! ", col=20, row=12)
            assert s.find_text(" Customer Info") is None
            s.send("Space")
            grid_back(s)
            assert set_path.read_bytes() == set_file()


def test_controls_in_the_files_fields_print_as_spaces(build):
    """A serial number of ESC ] 0 ; X BEL, which would retitle a terminal's
    window and command a printer: each control a space in the report."""
    with tempfile.TemporaryDirectory() as d:
        (pathlib.Path(d) / "osc.rpd").write_bytes(set_file(("\x1b]", "0;", "X\x07")))
        target = pathlib.Path(d) / "report.prn"
        with Session(build, ["--sound", "none", "--printer", str(target), "osc.rpd"], cwd=d) as s:
            editor_with(s)
            open_print_all(s)
            s.send("Enter", "Enter")
            grid_back(s)
            s.wait_until(lambda: target.exists() and target.read_bytes().endswith(b"\f"),
                         what="the report")
            report = target.read_bytes()
            assert sp(46).encode() + b"Serial No. :  ]0;X \r\n" in report, report[:400]
            assert not any(b < 0x20 and b not in b"\r\n\f" for b in report), report[:400]
            assert s.info("#{pane_title}") != "X"


def test_a_printer_that_takes_the_job_after_five_seconds_gets_all_of_it(build):
    """The job's time is 30 s: a print server that answers late still gets
    the whole job, and the report says it went."""
    lp = fake_lp('sleep 5; cat > "$OUT/input"')
    try:
        with tempfile.TemporaryDirectory() as d:
            (pathlib.Path(d) / "set.rpd").write_bytes(set_file())
            env = {**os.environ, "PATH": f"{lp / 'bin'}:/usr/bin:/bin"}
            program = os.path.join(os.path.abspath(build), "kb300prog")
            want = subprocess.run([program, "report", "set.rpd", "-o", "-"], cwd=d,
                                  capture_output=True, timeout=30).stdout
            r = subprocess.run([program, "report", "set.rpd"], cwd=d, env=env,
                               capture_output=True, text=True, timeout=60)
            assert r.returncode == 0, r.stderr
            assert r.stderr == "kb300prog: the report of set.rpd went to the printer lp\n"
            assert (lp / "input").read_bytes() == want
    finally:
        shutil.rmtree(lp, ignore_errors=True)


if __name__ == "__main__":
    tmuxlib.main()
