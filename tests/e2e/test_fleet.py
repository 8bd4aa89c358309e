#!/usr/bin/env python3
"""A dealer's fleet against kb300-radiosim on pseudo-terminals: a radio of
the other band refused, serial numbers kept or numbered over side-by-side
ports and --repeat with the log, the backup before a write, the difference
lists cut short or whole, and the progress with the number on a terminal in
tmux; a dry run that sends no write request; the JSON lines of a fleet for a
script while the bench's terminal shows the progress; the log as the shop's
record, its file's digest that of sha256sum."""

import csv
import json
import os
import pwd
import socket
import subprocess
import tempfile

import tmuxlib
from expected_image import vhf_file_bytes
from port_tree import PortTree
from radio import Radio, image_bytes
from tmuxlib import Session

TWO_CHANNELS = {0: ("150.0250", "___.____"), 1: ("151.5000", "151.5000")}
PROGRAMMED = image_bytes(TWO_CHANNELS) + bytes(1024 - 812)
SERIAL = 1  # radio memory bytes 1 to 3: the serial number, two digits each
TIMEOUT_S = 30
HEADER = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
UHF_PLAN = HEADER + "1,450.0125,455.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n"


def program(build):
    return os.path.join(os.path.abspath(build), "kb300prog")


def run(build, *args, cwd):
    return subprocess.run([program(build), *args], cwd=cwd, capture_output=True, text=True,
                          timeout=TIMEOUT_S)


def with_serial(memory, serial):
    """The memory with a serial number of six digits, as the radio keeps it."""
    out = bytearray(memory)
    out[SERIAL:SERIAL + 3] = bytes.fromhex(serial)
    return bytes(out)


def serial_of(memory):
    return memory[SERIAL:SERIAL + 3].hex()


def writes(radio):
    return sum(1 for h in list(radio.heard) if h.startswith("write"))


def set_files(build, d):
    """set.rpd (VHF, serial 000000) and uhf.rpd in the directory."""
    with open(os.path.join(d, "set.rpd"), "wb") as f:
        f.write(vhf_file_bytes(TWO_CHANNELS))
    with open(os.path.join(d, "uhf.csv"), "w", newline="") as f:
        f.write(UHF_PLAN)
    r = run(build, "import", "uhf.csv", "-o", "uhf.rpd", "-q", cwd=d)
    assert r.returncode == 0, r.stderr


def log_rows(d, name):
    with open(os.path.join(d, name)) as f:
        return [line.rstrip("\n").split(",") for line in f][1:]



def answer_rounds(proc, ports, rounds):
    """Answers each "Connect the next radio" question of a --repeat run:
    the port links pointed at the next round's radios, then Enter; q after
    the last. What the run said on standard error, to its end."""
    said = []
    for next_radios in [*rounds, None]:
        for line in proc.stderr:
            said.append(line.rstrip("\n"))
            if line.startswith("Connect the next radio"):
                break
        if next_radios:
            for port, radio in zip(ports, next_radios):
                os.unlink(port)
                os.symlink(radio.path, port)
        proc.stdin.write("\n" if next_radios else "q\n")
        proc.stdin.flush()
    return said + [line.rstrip("\n") for line in proc.stderr]

def test_a_radio_of_the_other_band_is_refused_unless_any_band(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        set_files(build, d)
        # Never programmed: any band is written.
        r = run(build, "write", "uhf.rpd", "--port", radio.path, "--fast-link", "-q", cwd=d)
        assert (r.returncode, r.stderr) == (0, ""), r.stderr
        uhf = radio.dumped()
        assert uhf[0] == 0x20
        before = writes(radio)

        r = run(build, "write", "set.rpd", "--port", radio.path, "--fast-link", "--log", "log.csv",
                cwd=d)
        assert r.returncode == 1, r.stderr
        assert r.stderr.splitlines() == [
            f"kb300prog: {radio.path}: the radio holds a KB300U (UHF) set; set.rpd is a KB300V "
            "(VHF) set (--any-band writes it anyway)"], r.stderr
        assert writes(radio) == before and radio.dumped() == uhf
        assert [row[3] for row in log_rows(d, "log.csv")] == ["wrong band"]

        r = run(build, "write", "set.rpd", "--port", radio.path, "--fast-link", "--any-band", cwd=d)
        assert r.returncode == 0, r.stderr
        assert radio.dumped()[0] == 0x10 and radio.dumped()[16:32] == PROGRAMMED[16:32]


def test_serial_numbers_side_by_side_and_repeat_with_the_log(build):
    """Two adaptors, two rounds: the numbers go on in port order, round after
    round; then each radio keeps its own, and verify looks past it."""
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing") as a1, Radio(build, "--wire-timing") as b1, \
            Radio(build, "--wire-timing") as a2, Radio(build, "--wire-timing") as b2:
        set_files(build, d)
        ports = [os.path.join(d, "ttyA"), os.path.join(d, "ttyB")]
        for port, radio in zip(ports, (a1, b1)):
            os.symlink(radio.path, port)
        proc = subprocess.Popen([program(build), "write", "set.rpd", "--port", ports[0], "--port",
                                 ports[1], "--serial", "41", "--repeat", "--log", "fleet.csv",
                                 "--fast-link"], cwd=d, stdin=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        said = answer_rounds(proc, ports, [(a2, b2)])
        assert proc.wait(TIMEOUT_S) == 0, said
        assert [serial_of(r.dumped()) for r in (a1, b1, a2, b2)] == \
            ["000041", "000042", "000043", "000044"], said
        for port, serial in zip(ports * 2, ("000041", "000042", "000043", "000044")):
            assert f"kb300prog: {port}: writing serial {serial}" in said, said
            assert any(s.startswith(f"kb300prog: {port}: written and verified, serial {serial} (")
                       for s in said), said
        assert [(row[1], row[3], row[6]) for row in log_rows(d, "fleet.csv")] == [
            (ports[0], "verified", "000041"), (ports[1], "verified", "000042"),
            (ports[0], "verified", "000043"), (ports[1], "verified", "000044")]

        # The same set again, each radio keeping its number.
        r = run(build, "write", "set.rpd", "--port", a1.path, "--port", b2.path, "--serial",
                "keep", "--fast-link", "--log", "keep.csv", cwd=d)
        assert r.returncode == 0, r.stderr
        assert (serial_of(a1.dumped()), serial_of(b2.dumped())) == ("000041", "000044")
        assert [row[6] for row in log_rows(d, "keep.csv")] == ["000041", "000044"]
        r = run(build, "verify", "set.rpd", "--port", a1.path, "--port", b2.path, "--serial",
                "keep", "--fast-link", "-q", cwd=d)
        assert (r.returncode, r.stdout, r.stderr) == (0, "", ""), r.stderr
        r = run(build, "verify", "set.rpd", "--port", a1.path, "--fast-link", "-q", cwd=d)
        assert r.returncode == 1
        assert r.stdout.splitlines() == [
            f"{a1.path}: serial number: radio 000041, file 000000 (--serial keep compares the "
            "rest)"], r.stdout
        assert r.stderr.splitlines() == [
            f"kb300prog: {a1.path}: the radio differs from the file at 1 address"], r.stderr

        # Past the last number: the radio is not written, and no next one is asked for.
        before = a2.dumped()
        r = run(build, "write", "set.rpd", "--port", a1.path, "--port", a2.path, "--serial",
                "999999", "--repeat", "--fast-link", cwd=d, )
        assert r.returncode == 1, r.stderr
        assert serial_of(a1.dumped()) == "999999" and a2.dumped() == before
        assert f"kb300prog: {a2.path}: no serial number left for this radio (--serial ends at " \
               "999999)" in r.stderr.splitlines(), r.stderr
        assert r.stderr.splitlines()[-1] == \
            "kb300prog: no next radio: 999999 was the last serial number", r.stderr


def test_a_backup_before_each_write(build):
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing", memory=with_serial(PROGRAMMED, "123456")) as radio:
        set_files(build, d)
        r = run(build, "read", "read.rpd", "--port", radio.path, "--fast-link", "-q", cwd=d)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(d, "read.rpd"), "rb") as f:
            read_saves = f.read()
        os.mkdir(os.path.join(d, "backups"))
        for _ in range(2):
            r = run(build, "write", "uhf.rpd", "--any-band", "--port", radio.path, "--backup",
                    "backups", "--serial", "keep", "--log", "log.csv", "--fast-link", cwd=d)
            assert r.returncode == 0, r.stderr
            assert r.stderr.splitlines()[0] == f"kb300prog: {radio.path}: backing up", r.stderr
        names = sorted(os.listdir(os.path.join(d, "backups")))
        assert len(names) == 2, names
        first = names[0]
        # 123456-YYYYMMDDTHHMMSSZ.RPD, a second one beside it (another time, or -2).
        assert first.startswith("123456-") and first[15] == "T" and first.endswith("Z.RPD"), first
        with open(os.path.join(d, "backups", first), "rb") as f:
            assert f.read() == read_saves
        assert [row[7] for row in log_rows(d, "log.csv")] == \
            [os.path.join("backups", n) for n in names]
        assert serial_of(radio.dumped()) == "123456" and radio.dumped()[0] == 0x20

        # The editor opens the backup as any programming file.
        with Session(build, ["--sound", "none", os.path.join("backups", first)], cwd=d) as s:
            s.wait_text(" Press any key to continue... ")
            s.send("Space")
            s.wait_text(f"[ C:\\backups\\{first} ]", row=2)
            s.wait_text("150.0250MHz         NO        ___.____MHz", row=6)

    # A radio that stops answering during the backup keeps what it held.
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing", "--answer-limit", "51", memory=PROGRAMMED) as radio:
        set_files(build, d)
        os.mkdir(os.path.join(d, "backups"))
        r = run(build, "write", "set.rpd", "--port", radio.path, "--backup", "backups",
                "--fast-link", cwd=d)
        assert r.returncode == 1, r.stderr
        lines = r.stderr.splitlines()
        assert lines[-2].startswith(f"kb300prog: {radio.path}: read failed at address 00"), lines
        assert lines[-1] == f"kb300prog: {radio.path}: no backup, nothing written", lines
        assert writes(radio) == 0 and radio.dumped() == PROGRAMMED
        assert os.listdir(os.path.join(d, "backups")) == []


    # A backup directory that is not there is made, with its parents; one
    # that cannot be is refused before any radio.
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        set_files(build, d)
        r = run(build, "write", "set.rpd", "--port", radio.path, "--backup", "new/backups",
                "--no-verify", "--fast-link", cwd=d)
        assert r.returncode == 0, r.stderr
        assert r.stderr.splitlines().count("kb300prog: created new/backups/") == 1, r.stderr
        assert len(os.listdir(os.path.join(d, "new", "backups"))) == 1
        before = writes(radio)
        r = run(build, "write", "set.rpd", "--port", radio.path, "--backup", "set.rpd/backups",
                cwd=d)
        assert (r.returncode, r.stderr) == \
            (3, "kb300prog: --backup set.rpd/backups: Not a directory\n")
        assert writes(radio) == before


def test_a_refused_radio_takes_no_serial_number(build):
    """Side by side and over --repeat: a radio of the other band is refused
    after its first block, is not backed up and takes no number; the radios
    written get theirs one after another in port order."""
    uhf_radio = bytes([0x20]) + PROGRAMMED[1:]
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing", memory=uhf_radio) as a1, \
            Radio(build, "--wire-timing") as b1, Radio(build, "--wire-timing") as c1, \
            Radio(build, "--wire-timing") as a2, Radio(build, "--wire-timing") as b2, \
            Radio(build, "--wire-timing", memory=uhf_radio) as c2:
        set_files(build, d)
        ports = [os.path.join(d, name) for name in ("ttyA", "ttyB", "ttyC")]
        for port, radio in zip(ports, (a1, b1, c1)):
            os.symlink(radio.path, port)
        proc = subprocess.Popen(
            [program(build), "write", "set.rpd", *[a for p in ports for a in ("--port", p)],
             "--serial", "41", "--backup", "backups", "--repeat", "--log", "fleet.csv",
             "--fast-link"], cwd=d, stdin=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        said = answer_rounds(proc, ports, [(a2, b2, c2)])
        assert proc.wait(TIMEOUT_S) == 1, said
        assert [serial_of(r.dumped()) for r in (b1, c1, a2, b2)] == \
            ["000041", "000042", "000043", "000044"], said
        for refused in (a1, c2):
            assert refused.dumped() == uhf_radio and writes(refused) == 0
            assert {h for h in list(refused.heard) if h.startswith("read")} == {"read 0000"}, \
                refused.heard  # the first block alone
        for port in (ports[0], ports[2]):
            assert f"kb300prog: {port}: the radio holds a KB300U (UHF) set; set.rpd is a " \
                   "KB300V (VHF) set (--any-band writes it anyway)" in said, said
        assert [(row[1], row[3], row[6]) for row in log_rows(d, "fleet.csv")] == [
            (ports[0], "wrong band", ""), (ports[1], "verified", "000041"),
            (ports[2], "verified", "000042"), (ports[0], "verified", "000043"),
            (ports[1], "verified", "000044"), (ports[2], "wrong band", "")]
        assert len(os.listdir(os.path.join(d, "backups"))) == 4
        assert said.count("kb300prog: created backups/") == 1, said


def test_differences_are_cut_at_twenty_unless_all_are_asked_for(build):
    many = {k: ("160.0000", "160.0000") for k in range(30)}
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing", memory=image_bytes(many) + bytes(212)) as radio:
        set_files(build, d)
        for extra, shown in (([], 21), (["--all-differences"], None)):
            r = run(build, "verify", "set.rpd", "--port", radio.path, "--fast-link", *extra,
                    cwd=d)
            assert r.returncode == 1, r.stderr
            count = int(r.stderr.splitlines()[-1].split(" at ")[1].split()[0])
            lines = r.stdout.splitlines()
            assert count > 20 and len(lines) == (shown or count), (count, lines)
            if shown:
                assert lines[-1] == f"{radio.path}: \u2026 and {count - 20} more " \
                                    "(--all-differences lists them)", lines
    with tempfile.TemporaryDirectory() as d, \
            Radio(build, "--wire-timing", "--wrong-tail") as radio:
        set_files(build, d)
        for extra, shown in (([], 21), (["--all-differences"], 609)):
            r = run(build, "write", "set.rpd", "--port", radio.path, "--fast-link", *extra, cwd=d)
            assert r.returncode == 1, r.stderr
            assert len(r.stdout.splitlines()) == shown, r.stdout
        assert r.stdout.splitlines()[0] == \
            f"{radio.path}: 0001 H (header, serial number): radio FF, file 00", r.stdout


def test_the_progress_line_keeps_to_one_row_with_its_number(build):
    """A long port name and the serial number: the board is still redrawn in
    place, each line cut to the terminal's width."""
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        set_files(build, d)
        port = os.path.join(d, "usb-FTDI_FT232R_USB_UART_A50285BI-if00")
        os.symlink(radio.path, port)
        command = f"{program(build)} write set.rpd --serial 7 --port {port}"
        with Session(build, command=tmuxlib.staying_shell(command), cwd=d) as s:
            s.wait_text(f"{port}: writing 000007  block ", row=1)
            s.wait_text("status 0", timeout=TIMEOUT_S)
            shown = [line.rstrip() for line in s.screen() if line.strip()]
            # The board's one line cut to 79 columns, the result (wrapped, as any
            # long line), the status.
            assert shown[0].startswith(f"{port}: verified, serial 0000") and len(shown[0]) == 79, \
                shown
            assert sum(1 for line in shown if line.startswith(port)) == 1, shown
            assert shown[1].startswith(f"kb300prog: {port}: written and"), shown
            assert shown[-1] == "status 0", shown


def test_a_dry_run_sends_no_write_request(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as radio:
        set_files(build, d)
        r = run(build, "write", "set.rpd", "--port", radio.path, "--serial", "123456",
                "--fast-link", "-q", cwd=d)
        assert r.returncode == 0, r.stderr
        before, written = radio.dumped(), writes(radio)
        r = run(build, "write", "set.rpd", "--port", radio.path, "--dry-run", "--serial", "41",
                "--backup", "backups", "--log", "log.csv", "--fast-link", cwd=d)
        assert r.returncode == 0, r.stderr
        said = r.stderr.splitlines()
        assert len(said) == 2 and said[0] == f"kb300prog: {radio.path}: reading", said
        # The serial number's three bytes would change, nothing else.
        assert said[1].startswith(
            f"kb300prog: {radio.path}: would be written (the radio holds a KB300V (VHF) set, as "
            "set.rpd), serial 000041, 3 addresses would change, backup backups/123456-"), said
        assert said[1].endswith(" s)") and ".RPD (" in said[1], said
        assert r.stdout.splitlines() == [
            f"{radio.path}: 0001 H (header, serial number): radio 12, file 00",
            f"{radio.path}: 0002 H (header, serial number): radio 34, file 00",
            f"{radio.path}: 0003 H (header, serial number): radio 56, file 41"], r.stdout
        assert writes(radio) == written and radio.heard[-1].startswith("read "), radio.heard
        assert radio.dumped() == before
        assert sorted(os.listdir(d)) == ["set.rpd", "uhf.csv", "uhf.rpd"]

        # Beside --repeat: round after round, the numbers going on as the write's would.
        r = subprocess.run([program(build), "write", "set.rpd", "--port", radio.path, "--dry-run",
                            "--serial", "41", "--repeat", "--fast-link"], cwd=d, input="\nq\n",
                           capture_output=True, text=True, timeout=TIMEOUT_S)
        assert r.returncode == 0, r.stderr
        would = [line for line in r.stderr.splitlines() if " would be written " in line]
        assert [line.split(", serial ")[1][:6] for line in would] == ["000041", "000042"], r.stderr
        assert writes(radio) == written and radio.dumped() == before

        # A radio the write would refuse: status 1, still nothing sent to change it.
        r = run(build, "write", "uhf.rpd", "--port", radio.path, "--dry-run", "--fast-link", cwd=d)
        assert r.returncode == 1, r.stderr
        assert r.stderr.splitlines()[-1] == (
            f"kb300prog: {radio.path}: the radio holds a KB300V (VHF) set; uhf.rpd is a KB300U "
            "(UHF) set (--any-band writes it anyway)"), r.stderr
        assert writes(radio) == written and radio.dumped() == before


def json_lines(text):
    lines = [json.loads(line) for line in text.splitlines()]
    assert all(isinstance(line, dict) for line in lines), text
    return lines


RADIO_KEYS = ["port", "by_path", "round", "file", "serial", "band", "result", "stopped_at",
              "seconds", "differences", "listed", "read_again", "backup", "error"]


def test_json_lines_for_a_script_while_the_bench_sees_the_progress(build):
    with tempfile.TemporaryDirectory() as d, Radio(build, "--wire-timing") as vhf, \
            Radio(build, "--wire-timing") as uhf:
        set_files(build, d)
        r = run(build, "write", "uhf.rpd", "--port", uhf.path, "--fast-link", "-q", cwd=d)
        assert r.returncode == 0, r.stderr
        # A script with both streams in one pipe: the lines alone.
        r = subprocess.run(f"{program(build)} write set.rpd --port {vhf.path} --port {uhf.path} "
                           "--serial 7 --fast-link --json 2>&1", shell=True, cwd=d,
                           capture_output=True, text=True, timeout=TIMEOUT_S)
        assert r.returncode == 1, r.stdout
        lines = json_lines(r.stdout)
        assert [list(line) for line in lines] == [RADIO_KEYS, RADIO_KEYS], r.stdout
        assert [(x["port"], x["result"], x["serial"], x["band"]) for x in lines] == [
            (vhf.path, "verified", "000007", "none"), (uhf.path, "wrong band", None, "UHF")], lines
        assert lines[0]["differences"] == 0 and lines[0]["error"] is None, lines
        assert lines[1]["error"].startswith(f"{uhf.path}: the radio holds a KB300U (UHF) set"), lines
        assert all(isinstance(x["seconds"], float) and x["round"] == 1 for x in lines), lines

        # At the bench: the progress on the terminal, the lines in the file.
        command = (f"{program(build)} write set.rpd --port {vhf.path} --port {uhf.path} "
                   "--serial 8 --json > fleet.json")
        with Session(build, command=tmuxlib.staying_shell(command), cwd=d) as s:
            s.wait_text(f"{vhf.path}: writing 000008  block ", row=1, timeout=TIMEOUT_S)
            s.wait_text("status 1", timeout=TIMEOUT_S)
            s.wait_text(f"kb300prog: {uhf.path}: the radio holds a KB300U (UHF) set")
        with open(os.path.join(d, "fleet.json")) as f:
            lines = json_lines(f.read())
        assert [(x["result"], x["serial"]) for x in lines] == [("verified", "000008"),
                                                              ("wrong band", None)], lines


def test_the_log_is_the_shops_record_of_what_went_where(build):
    """A bench's log kept in the settings file: each row the port and its
    USB socket, the file and its SHA-256 as sha256sum gives it, the version,
    the user and the host; a radio's row found by its serial number."""
    with tempfile.TemporaryDirectory() as d, PortTree() as tree, \
            Radio(build, "--wire-timing") as radio:
        set_files(build, d)
        by_path = "pci-0000:00:14.0-usb-0:2:1.0-port0"
        usb = tree.usb_port("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", node=radio.path,
                            by_path=by_path)
        config = os.path.join(d, "xdg", "kb300prog", "config")
        os.makedirs(os.path.dirname(config))
        with open(config, "w") as f:
            f.write("fast-link = true\n[write]\nlog = shop.csv\n")
        env = {**os.environ, **tree.env(), "XDG_CONFIG_HOME": os.path.join(d, "xdg")}
        for serial in ("41", "42"):
            r = subprocess.run([program(build), "write", "set.rpd", "--port", usb, "--serial",
                                serial, "-q"], cwd=d, capture_output=True, text=True,
                               timeout=TIMEOUT_S, env=env)
            assert (r.returncode, r.stderr) == (0, ""), r.stderr
        with open(os.path.join(d, "shop.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        digest = subprocess.run(["sha256sum", "set.rpd"], cwd=d, capture_output=True, text=True,
                                check=True).stdout.split()[0]
        version = run(build, "--version", cwd=d).stdout.split()[1]
        assert [row["serial"] for row in rows] == ["000041", "000042"], rows
        for row in rows:
            assert (row["port"], row["file"], row["result"]) == (usb, "set.rpd", "verified"), row
            assert row["by_path"] == os.path.join(tree.root, "dev/serial/by-path", by_path), row
            assert row["sha256"] == digest, row
            assert (row["version"], row["user"], row["host"]) == (
                version, pwd.getpwuid(os.getuid()).pw_name, socket.gethostname()), row
        # The row of the radio with serial number 000042, as the README finds it.
        found = subprocess.run("grep ',000042,' shop.csv", shell=True, cwd=d, capture_output=True,
                               text=True, check=True).stdout.splitlines()
        assert len(found) == 1 and found[0].startswith(rows[1]["time"] + f",{usb},set.rpd,"), found


if __name__ == "__main__":
    tmuxlib.main()
