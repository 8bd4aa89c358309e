#!/usr/bin/env python3
"""export, import and diff as a script runs them, and diff typed at a shell
in tmux: files written whole or not at all, problems at their lines, exit
statuses."""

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
        assert (r.returncode, r.stdout, r.stderr) == (0, "", ""), r.stderr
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
        r = run(build, "import", "set.json", "-o", "back.rpd", cwd=d)
        assert r.returncode == 0, r.stderr
        assert read(d, "back.rpd") == rpd
        r = run(build, "diff", "set.rpd", "set.json", cwd=d)
        assert (r.returncode, r.stdout) == (0, "")

        write(d, "changed.csv", PLAN.replace("67.0,D023N", "67.0,D047N"))
        r = run(build, "diff", "set.rpd", "changed.csv", cwd=d)
        assert (r.returncode, r.stdout) == (1, "channel 1: TxTone D023N \u2192 D047N\n")
        assert sorted(os.listdir(d)) == ["back.rpd", "changed.csv", "plan.csv", "set.json", "set.rpd"]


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
            "kb300prog: bad.csv: 2 problems; old.rpd not written",
        ], r.stderr
        assert read(d, "old.rpd") == b"old"
        assert sorted(os.listdir(d)) == ["bad.csv", "old.rpd"]

        r = run(build, "import", "bad.csv", "-o", "new.rpd", "--skip-bad", cwd=d)
        assert r.returncode == 0
        assert r.stderr.splitlines()[-1] == "kb300prog: bad.csv: 2 channels left out, as listed above"
        assert len(read(d, "new.rpd")) == 2557

        r = run(build, "import", "bad.csv", cwd=d)
        assert r.returncode == 2 and "import needs -o OUT.RPD" in r.stderr
        r = run(build, "export", "missing.rpd", cwd=d)
        assert (r.returncode, r.stderr) == (3, "kb300prog: missing.rpd: No such file or directory\n")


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


if __name__ == "__main__":
    tmuxlib.main()
