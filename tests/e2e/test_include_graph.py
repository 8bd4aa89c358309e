#!/usr/bin/env python3
"""The include-graph check over small source trees: an include is resolved
as the compiler resolves it (beside the including file first, then from
src/; an angle-bracket include from src/ only), so that neither a relative
path nor angle brackets pass an arrow back up the layers; ".." in an include
is refused outright. And the project's own tree passes."""

import os
import pathlib
import subprocess
import sys
import tempfile

import tmuxlib

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE.parent.parent / "tools" / "layers" / "include_graph.py"


def check(src):
    r = subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True, text=True,
                       timeout=30)
    faults = [line.removeprefix("include graph: ") for line in r.stderr.splitlines()]
    return r.returncode, faults


def tree(d, files):
    src = pathlib.Path(d) / "src"
    for name, text in files.items():
        path = src / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return src


# Every tree holds these: a header low down and one high up.
BASE = {"platform/low.h": "#pragma once\n", "shell/exit_job.h": "#pragma once\n",
        "cli/main_part.cpp": '#include "shell/exit_job.h"\n#include "platform/low.h"\n'}

# What platform/p.cpp holds, and the faults the check finds (none: it passes).
CASES = [
    ('#include "low.h"\n#include "platform/low.h"\n#include <vector>\n#include <CLI/CLI.hpp>\n', []),
    ('#include "../shell/exit_job.h"\n',
     ['platform/p.cpp: "../shell/exit_job.h": ".." in an include',
      "platform -> shell: an arrow back up"]),
    ('#include "../platform/low.h"\n', ['platform/p.cpp: "../platform/low.h": ".." in an include']),
    ("#include <shell/exit_job.h>\n", ["platform -> shell: an arrow back up"]),
    ('  #  include   "shell/exit_job.h"\n', ["platform -> shell: an arrow back up"]),
    # Beside the file first: platform/shell/exit_job.h is platform's own.
    ('#include "shell/exit_job.h"\n', []),
]


def test_includes_are_resolved_as_the_compiler_resolves_them(build):
    for text, faults in CASES:
        with tempfile.TemporaryDirectory() as d:
            files = {**BASE, "platform/p.cpp": text}
            if text == CASES[-1][0]:
                files["platform/shell/exit_job.h"] = "#pragma once\n"
            status, said = check(tree(d, files))
            assert (status, sorted(said)) == (1 if faults else 0, sorted(faults)), (text, said)


def test_the_projects_own_tree_passes(build):
    status, said = check(CHECK.parent.parent.parent / "src")
    assert (status, said) == (0, []), said


if __name__ == "__main__":
    tmuxlib.main()
