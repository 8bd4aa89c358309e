#!/usr/bin/env python3
"""The bash completion that kb300prog prints: what Tab offers after each kind
of word, through bash-completion's functions as bash calls them, and in a real
shell in tmux; the completion subcommand's output and its errors."""

import glob
import os
import subprocess
import tempfile

import tmuxlib
from tmuxlib import Session

HERE = os.path.dirname(os.path.abspath(__file__))
COMPLETE_WORDS = os.path.join(HERE, "..", "support", "complete_words.sh")
FILES = ["a.RPD", "b.rpd", "plan.csv", "set.json", "UP.JSON", "notes.txt", "radio.mem"]


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def run(build, *args, cwd=None):
    return subprocess.run([program(build), *args], cwd=cwd, capture_output=True, text=True,
                          timeout=30)


def folder_with_files(d):
    for name in FILES:
        open(os.path.join(d, name), "w").close()
    os.mkdir(os.path.join(d, "sub"))


def completions(script, lines, cwd, env=None):
    """The completions of each line, as sets."""
    r = subprocess.run(["bash", COMPLETE_WORDS, script, *lines], cwd=cwd, capture_output=True,
                       text=True, timeout=30, env=env)
    assert r.returncode == 0, r.stderr
    out = r.stdout.split("\n")[:-1]
    assert len(out) == len(lines), r.stdout + r.stderr
    return [set(o.split()) for o in out]


def test_the_script_is_the_one_the_build_installs(build):
    r = run(build, "completion", "bash")
    assert r.returncode == 0 and r.stderr == "", r.stderr
    with open(os.path.join(build, "completion", "kb300prog")) as f:
        assert f.read() == r.stdout
    assert subprocess.run(["bash", "-n"], input=r.stdout, text=True).returncode == 0


# Each case: the line before Tab, what must be among the completions, and what
# must not (None: the completions are exactly the first set).
SERIAL_DEVICES = {p for pattern in ("/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*")
                  for p in glob.glob(pattern)}
SUBCOMMANDS = {"read", "write", "verify", "report", "export", "import", "diff", "completion",
               "config"}
CASES = [
    ("kb300prog wr", {"write"}, None),
    ("kb300prog ", SUBCOMMANDS | {"a.RPD", "b.rpd", "sub"}, {"plan.csv", "notes.txt"}),
    ("kb300prog --sound none wr", {"write"}, None),
    ("kb300prog -- ", {"a.RPD", "b.rpd", "sub"}, None),
    ("kb300prog export --format ", {"csv", "json"}, {"a.RPD"}),
    ("kb300prog export --format=", {"csv", "json"}, {"a.RPD"}),
    ("kb300prog export --format j", {"json"}, None),
    ("kb300prog --sound ", {"bell", "none", "pcspkr"}, None),
    ("kb300prog import x.csv -o y.rpd --band ", {"VHF", "UHF"}, None),
    ("kb300prog completion ", {"bash"}, None),
    ("kb300prog export -", {"-o", "--output", "--format", "--help", "--com1", "--sound"},
     {"--port", "--band", "--base"}),
    ("kb300prog read x.RPD --p", {"--port", "--printer"}, None),
    ("kb300prog write a.RPD --port ", {"COM1", "COM2", "sim", "sim:"} | SERIAL_DEVICES,
     {"a.RPD"}),
    ("kb300prog write a.RPD --port sim", {"sim", "sim:"}, None),
    ("kb300prog write a.RPD --port sim:ra", {"radio.mem"}, None),
    ("kb300prog write a.RPD --port ./s", {"./sub", "./set.json"}, None),
    ("kb300prog --com1 ", {"sim", "sim:"} | SERIAL_DEVICES, {"COM1", "a.RPD"}),
    ("kb300prog write ", {"a.RPD", "b.rpd", "sub"}, None),
    ("kb300prog write a.RPD --log ", set(FILES) | {"sub"}, None),
    ("kb300prog import ", {"plan.csv", "set.json", "UP.JSON", "sub"}, None),
    ("kb300prog import plan.csv -o ", {"a.RPD", "b.rpd", "sub"}, None),
    ("kb300prog diff a.RPD ", {"a.RPD", "b.rpd", "plan.csv", "set.json", "UP.JSON", "sub"}, None),
    ("kb300prog diff a.RPD b.rpd ", set(), None),
    ("kb300prog write a.RPD --backup ", {"sub"}, None),
    ("kb300prog write a.RPD --backup=", {"sub"}, None),
    ("kb300prog write a.RPD --serial ", {"keep"}, None),
    ("kb300prog verify a.RPD --serial ", {"keep"}, None),
    ("kb300prog co", {"completion", "config"}, None),
    ("kb300prog --config ", set(FILES) | {"sub"}, None),
    ("kb300prog config --no", {"--no-config"}, None),
]


def test_what_tab_offers_after_each_word(build):
    with tempfile.TemporaryDirectory() as d:
        folder_with_files(d)
        script = os.path.join(os.path.abspath(build), "completion", "kb300prog")
        got = completions(script, [line for line, _, _ in CASES], d)
        for (line, wanted, unwanted), offered in zip(CASES, got):
            if unwanted is None:
                assert offered == wanted, (line, offered)
            else:
                assert wanted <= offered and not unwanted & offered, (line, offered)


def test_every_format_offered_is_one_export_writes(build):
    with tempfile.TemporaryDirectory() as d:
        plan = os.path.join(d, "plan.csv")
        with open(plan, "w") as f:
            f.write("Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\n"
                    "1,150.0125,150.0125,67.0,None,12.5,Off,Off,On,Off,Off\n")
        assert run(build, "import", plan, "-o", "set.rpd", cwd=d).returncode == 0
        script = os.path.join(os.path.abspath(build), "completion", "kb300prog")
        [formats] = completions(script, ["kb300prog export set.rpd --format "], d)
        assert {"csv", "json"} <= formats
        for name in formats:
            r = run(build, "export", "set.rpd", "--format", name, cwd=d)
            assert r.returncode == 0 and r.stdout, (name, r.stderr)


RADIOSIM_SCRIPT = os.path.join(HERE, "..", "..", "tools", "radiosim", "completion.bash")


def test_kb300_radiosim_completes_its_options_and_their_values(build):
    """The package's completion of kb300-radiosim: every option its help
    lists, files after --memory, serial devices after --device, nothing
    after a number's option."""
    sim = os.path.join(os.path.abspath(build), "kb300-radiosim")
    help_text = subprocess.run([sim, "--help"], capture_output=True, text=True).stdout
    options = {w for line in help_text.splitlines() for w in line.split()[:1] if w.startswith("--")}
    assert {"--memory", "--device", "--noise", "--wire-timing", "--help"} <= options, help_text
    env = dict(os.environ, PATH=os.path.abspath(build) + ":" + os.environ["PATH"])
    lines = ["kb300-radiosim --", "kb300-radiosim --wire-timing --w", "kb300-radiosim --memory ",
             "kb300-radiosim --memory r", "kb300-radiosim --device ", "kb300-radiosim --write-ms ",
             "kb300-radiosim --noise ", "kb300-radiosim --silent --memory radio.mem --se"]
    with tempfile.TemporaryDirectory() as d:
        folder_with_files(d)
        got = completions(RADIOSIM_SCRIPT, lines, d, env)
    want = [options, {"--wire-timing", "--write-ms", "--wrong-first", "--wrong-tail",
                      "--wrong-echo"},
            set(FILES) | {"sub"}, {"radio.mem"}, SERIAL_DEVICES, set(), set(), {"--seed"}]
    for line, offered, wanted in zip(lines, got, want):
        assert offered == wanted, (line, offered)


def test_tab_in_a_real_shell(build):
    with tempfile.TemporaryDirectory() as d:
        folder_with_files(d)
        rc = os.path.join(d, ".bashrc")
        with open(rc, "w") as f:
            f.write("source /usr/share/bash-completion/bash_completion\n"
                    f"source <({program(build)} completion bash)\n"
                    f"PATH={os.path.abspath(build)}:$PATH\n"
                    "PS1='$ '\n")
        with Session(build, cwd=d, command=["bash", "--noprofile", "--rcfile", rc, "-i"]) as s:
            s.wait_text("$ ")
            s.type("kb300prog wr")
            s.send("Tab")
            s.wait_text("$ kb300prog write ")
            s.type("a")
            s.send("Tab")
            s.wait_text("$ kb300prog write a.RPD ")
            s.type("--port sim:r")
            s.send("Tab")
            s.wait_text("$ kb300prog write a.RPD --port sim:radio.mem ")
            s.send("C-u")
            s.type("kb300prog export a.RPD --format ")
            s.send("Tab", "Tab")
            s.wait_until(lambda: any(line.split() == ["csv", "json", "locations"] for line in s.screen()),
                         what="the formats listed")


def test_output_file_and_usage_errors(build):
    with tempfile.TemporaryDirectory() as d:
        r = run(build, "completion", "bash", "-o", "kb300prog", cwd=d)
        assert r.returncode == 0 and r.stdout == "" and r.stderr == "", r.stderr
        with open(os.path.join(d, "kb300prog")) as f:
            assert f.read() == run(build, "completion", "bash").stdout
        r = run(build, "completion", "bash", "-o", os.path.join(d, "missing", "x"), cwd=d)
        assert r.returncode == 3 and "missing/x: No such file or directory" in r.stderr, r.stderr
        for args, named in ((["completion"], "SHELL is missing"), (["completion", "zsh"], "zsh")):
            r = run(build, *args, cwd=d)
            assert r.returncode == 2 and named in r.stderr and r.stdout == "", (args, r.stderr)
            assert "usage: kb300prog completion bash [-o FILE]" in r.stderr, r.stderr


if __name__ == "__main__":
    tmuxlib.main()
