#!/usr/bin/env python3
"""export, import and diff as a script runs them, and diff typed at a shell
in tmux: files written whole or not at all, problems at their lines, exit
statuses; --json lines for a script, with the person's text on a terminal
only."""

import json
import os
import subprocess
import tempfile

import tmuxlib
from tmuxlib import Session

HEADER = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
PLAN = (HEADER +
        "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n"
        "2,160.5000,,None,None,25,On,Off,On,Off,Off\r\n")
TIMEOUT_S = 30


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def run(build, *args, cwd):
    return subprocess.run([program(build), *args], cwd=cwd, capture_output=True, text=True,
                          timeout=TIMEOUT_S)


def write(d, name, text):
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text)


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def test_import_export_and_diff_from_a_script(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "plan.csv", PLAN)
        r = run(build, "import", "plan.csv", "-o", "set.rpd", cwd=d)
        assert (r.returncode, r.stdout) == (0, ""), r.stderr
        assert r.stderr == "kb300prog: wrote set.rpd: 2 channels, VHF\n", r.stderr
        rpd = read(d, "set.rpd")
        assert len(rpd) == 2557 and rpd.startswith(b"PC Programmer Data For Radio\r\n")
        # Channel 1 as the image holds it: flags D2, tones 01 and 33.
        assert rpd[30:54] == b"10 00 00 00 01 01 01 00 "
        assert rpd[80:104] == b"D2 01 33 50 01 25 00 12 "

        r = run(build, "export", "set.rpd", cwd=d)
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        assert r.stdout.replace("\r\n", "\n") == PLAN.replace("\r\n", "\n")

        r = run(build, "export", "set.rpd", "-o", "set.json", cwd=d)
        assert (r.returncode, r.stdout, r.stderr) == (0, "", "")
        r = run(build, "import", "set.json", "-o", "back.rpd", "--quiet", cwd=d)
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        assert read(d, "back.rpd") == rpd
        r = run(build, "diff", "set.rpd", "set.json", cwd=d)
        assert (r.returncode, r.stdout) == (0, "")

        write(d, "changed.csv", PLAN.replace("67.0,D023N", "67.0,D047N"))
        r = run(build, "diff", "set.rpd", "changed.csv", cwd=d)
        assert (r.returncode, r.stdout) == (1, "channel 1: TxTone D023N \u2192 D047N\n")
        assert sorted(os.listdir(d)) == ["back.rpd", "changed.csv", "plan.csv", "set.json", "set.rpd"]


def test_a_blank_radios_set_comes_back_from_its_json(build):
    """A radio never programmed reads as priority channel 0 and power saving
    on for no time: its JSON imports to the same file."""
    with tempfile.TemporaryDirectory() as d:
        r = run(build, "read", "blank.rpd", "--port", "sim:blank.mem", "--fast-link", "-q", cwd=d)
        assert r.returncode == 0, r.stderr
        r = run(build, "export", "blank.rpd", "-o", "blank.json", cwd=d)
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        assert b'"PriorityChannel": 0,' in read(d, "blank.json")
        r = run(build, "import", "blank.json", "-o", "back.rpd", "-q", cwd=d)
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        assert read(d, "back.rpd") == read(d, "blank.rpd")


def test_a_refused_text_writes_nothing(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "bad.csv", PLAN + "3,180.0000,,None,None,25,Off,Off,On,Off,Off\r\n"
                                   "4,150.0000,,D036N,None,25,Off,Off,On,Off,Off\r\n")
        write(d, "old.rpd", "old")
        r = run(build, "import", "bad.csv", "-o", "old.rpd", cwd=d)
        assert r.returncode == 3
        assert r.stderr.splitlines() == [
            "bad.csv:4: RxFreq: 180.0000 MHz is outside the band of the KB300V (148-175 MHz)",
            "bad.csv:5: RxTone: DCS code 036 is not in the radio's list",
            "kb300prog: bad.csv: 2 problems; old.rpd not written (--skip-bad writes the rest)",
        ], r.stderr
        assert read(d, "old.rpd") == b"old"
        assert sorted(os.listdir(d)) == ["bad.csv", "old.rpd"]

        r = run(build, "import", "bad.csv", "-o", "new.rpd", "--skip-bad", cwd=d)
        assert r.returncode == 0
        assert r.stderr.splitlines()[-2:] == ["kb300prog: bad.csv: 2 channels left out, as listed above",
                                              "kb300prog: wrote new.rpd: 2 channels, VHF"], r.stderr
        assert len(read(d, "new.rpd")) == 2557

        r = run(build, "import", "bad.csv", cwd=d)
        assert r.returncode == 2 and "import needs -o OUT.RPD" in r.stderr
        r = run(build, "export", "missing.rpd", cwd=d)
        assert (r.returncode, r.stderr) == (3, "kb300prog: missing.rpd: No such file or directory\n")


LIST_HEADER = ("Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
               "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,"
               "RPT2CALL,DVCODE\r\n")
WIDE_PLAN = (HEADER +
             "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n"
             "3,160.5000,,100.0,None,25,On,Off,On,Off,Off\r\n"
             "7,148.5000,149.1000,None,88.5,25,Off,On,Off,On,Off\r\n"
             "40,151.0000,151.0000,D047N,D047N,12.5,Off,Off,On,Off,Off\r\n"
             "99,174.0000,170.0000,254.1,254.1,25,Off,Off,On,Off,Off\r\n")


def test_the_other_tools_list_both_ways(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "plan.csv", WIDE_PLAN)
        assert run(build, "import", "plan.csv", "-o", "set.rpd", "-q", cwd=d).returncode == 0
        r = run(build, "export", "set.rpd", "--format", "locations", "-o", "list.csv", cwd=d)
        assert (r.returncode, r.stdout, r.stderr) == (0, "", ""), r.stderr
        lines = read(d, "list.csv").decode().split("\r\n")
        assert lines[0] + "\r\n" == LIST_HEADER
        assert [line.split(",")[0] for line in lines[1:-1]] == ["1", "3", "7", "40", "99"]
        assert lines[2] == "3,,160.500000,off,0.000000,Cross,88.5,100.0,023,NN,023,->Tone,FM," \
                           "5.00,,,,,,", lines
        assert lines[3].split(",")[3:5] == ["+", "0.600000"] and lines[3].split(",")[14] == "S"
        # Back over the file it came from: the same bytes; the flags the list
        # has no column for (BCL, BCLO, penalty) come from that file.
        r = run(build, "import", "list.csv", "--base", "set.rpd", "-o", "back.rpd", cwd=d)
        assert (r.returncode, r.stderr) == (0, "kb300prog: wrote back.rpd: 5 channels, VHF\n"), \
            r.stderr
        assert read(d, "back.rpd") == read(d, "set.rpd")
        # Without the base the flags are off (and a receive-only channel's
        # transmitter inhibited, as a new set has it): only they differ.
        r = run(build, "import", "list.csv", "-o", "alone.rpd", "-q", cwd=d)
        assert r.returncode == 0, r.stderr
        r = run(build, "diff", "set.rpd", "alone.rpd", cwd=d)
        assert r.stdout.splitlines() == ["channel 3: BCL On \u2192 Off",
                                         "channel 3: TxInhibit Off \u2192 On",
                                         "channel 7: BCLO On \u2192 Off",
                                         "channel 7: Penalty On \u2192 Off"], r.stdout


# Locations of a list's rows, the channels they become, and whether the
# notice of rows taken in order is given.
LOCATIONS = [
    (["12", "3"], [12, 3], False),
    (["99"], [99], False),
    (["0", "1"], [1, 2], True),
    (["5", "5"], [1, 2], True),
    (["5", "A"], [1, 2], True),
]


def test_locations_choose_the_channels(build):
    with tempfile.TemporaryDirectory() as d:
        for locations, channels, in_order in LOCATIONS:
            rows = "".join(f"{loc},x,15{i}.000000,,0,,88.5,88.5,023,NN,023,,FM,5.00,,,,,,\r\n"
                           for i, loc in enumerate(locations))
            write(d, "list.csv", LIST_HEADER + rows)
            r = run(build, "import", "list.csv", "-o", "set.rpd", "-q", cwd=d)
            assert r.returncode == 0, (locations, r.stderr)
            notice = ("list.csv:1: Location: not every row has a channel number 1 to 99 of its "
                      f"own; the rows become channels 1 to {len(locations)} in order")
            assert (notice in r.stderr.splitlines()) == in_order, (locations, r.stderr)
            r = run(build, "export", "set.rpd", cwd=d)
            got = [(int(line.split(",")[0]), line.split(",")[1])
                   for line in r.stdout.splitlines()[1:]]
            assert got == sorted((c, f"15{i}.0000") for i, c in enumerate(channels)), (locations, got)


def test_semicolons_and_a_json_that_leaves_options_out(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "plan.csv", PLAN)
        write(d, "semi.csv", PLAN.replace(",", ";"))
        for name in ("plan", "semi"):
            r = run(build, "import", f"{name}.csv", "-o", f"{name}.rpd", cwd=d)
            assert (r.returncode, r.stderr) == (0, f"kb300prog: wrote {name}.rpd: 2 channels, VHF\n")
        assert read(d, "semi.rpd") == read(d, "plan.rpd")

        # A set written by hand: a channel and a time-out step; the rest of
        # the options from the base, else a new set of the channel's band.
        write(d, "hand.json", '{"TimeOutStep": 4, "Channels": [{"Channel": 2, "RxFreq": "460.0125", '
                              '"TxFreq": "", "RxTone": "None", "TxTone": "None", "Spacing": "12.5", '
                              '"BCL": "Off", "BCLO": "Off", "Scan": "On", "Penalty": "Off", '
                              '"TxInhibit": "On"}]}\n')
        r = run(build, "import", "hand.json", "-o", "hand.rpd", cwd=d)
        assert (r.returncode, r.stderr) == (0, "kb300prog: wrote hand.rpd: 1 channel, UHF\n")
        r = run(build, "export", "hand.rpd", "--format", "json", cwd=d)
        assert '"Model": "KB300U"' in r.stdout and '"TimeOutStep": 4' in r.stdout, r.stdout
        assert '"SerialNumber": "000000"' in r.stdout
        r = run(build, "export", "plan.rpd", "--format", "json", "-o", "base.json", cwd=d)
        r = run(build, "import", "base.json", "-o", "base.rpd", "-q", cwd=d)
        write(d, "uhf.csv", HEADER + "1,450.0000,,None,None,25,Off,Off,On,Off,On\r\n")
        assert run(build, "import", "uhf.csv", "-o", "uhf.rpd", "-q", cwd=d).returncode == 0
        r = run(build, "diff", "uhf.rpd", "hand.rpd", cwd=d)
        assert r.stdout.splitlines() == [
            "time-out: Off \u2192 step 4", "channel 1: RxFreq 450.0000 \u2192 empty",
            "channel 2: RxFreq empty \u2192 460.0125", "channel 2: Spacing 25 \u2192 12.5"], r.stdout


def test_diff_at_a_shell_in_tmux(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "plan.csv", PLAN)
        assert run(build, "import", "plan.csv", "-o", "set.rpd", cwd=d).returncode == 0
        write(d, "changed.csv", PLAN.replace("160.5000", "161.0000"))
        with Session(build, command=["sh"], cwd=d, env={"PS1": "$ "}) as s:
            s.type(f"{program(build)} diff set.rpd changed.csv; echo status $?")
            s.send("Enter")
            s.wait_text("status 1", timeout=TIMEOUT_S)
            s.wait_text("channel 2: RxFreq 160.5000 \u2192 161.0000")


def json_lines(text):
    lines = [json.loads(line) for line in text.splitlines()]
    assert all(isinstance(line, dict) for line in lines), text
    return lines


def test_json_for_a_script_and_the_person_at_the_terminal(build):
    with tempfile.TemporaryDirectory() as d:
        write(d, "plan.csv", PLAN)
        # A script: the JSON lines alone, even with both streams in one pipe.
        r = subprocess.run(f"{program(build)} import plan.csv -o set.rpd --json 2>&1", shell=True,
                           cwd=d, capture_output=True, text=True, timeout=TIMEOUT_S)
        assert r.returncode == 0, r.stdout
        [line] = json_lines(r.stdout)
        assert line == {"input": "plan.csv", "output": "set.rpd", "result": "written",
                        "channels": 2, "band": "VHF", "left_out": 0, "problems": [],
                        "notes": [], "error": None}, line
        write(d, "changed.csv", PLAN.replace("160.5000,,None", "161.0000,,67.0"))
        r = run(build, "diff", "set.rpd", "changed.csv", "--json", cwd=d)
        assert (r.returncode, r.stderr) == (1, ""), r
        assert json_lines(r.stdout) == [
            {"channel": 2, "field": "RxFreq", "a": "160.5000", "b": "161.0000"},
            {"channel": 2, "field": "RxTone", "a": "None", "b": "67.0"}], r.stdout
        # At a terminal the person still reads the result line; the JSON goes
        # where standard output was sent.
        with Session(build, command=["sh"], cwd=d, env={"PS1": "$ "}) as s:
            s.type(f"{program(build)} import plan.csv -o again.rpd --json > import.json; "
                   "echo status $?")
            s.send("Enter")
            s.wait_text("status 0", timeout=TIMEOUT_S)
            s.wait_text("kb300prog: wrote again.rpd: 2 channels, VHF")
        with open(os.path.join(d, "import.json")) as f:
            [line] = json_lines(f.read())
        assert (line["output"], line["result"]) == ("again.rpd", "written"), line
        assert read(d, "again.rpd") == read(d, "set.rpd")


if __name__ == "__main__":
    tmuxlib.main()
