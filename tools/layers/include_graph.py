#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and fails on an
arrow that points back up the layers, on a cycle between folders of one
layer, or on ".." in an include.

Layers, lowest first; a folder may include its own layer's siblings (without
a cycle) and every layer below. An include is resolved as the build resolves
it: "name" beside the including file first, then from src/; <name> from src/
only. One that resolves outside src/ (a system or library header) is no
arrow.
"""
import collections
import os
import pathlib
import re
import sys

LAYERS = [
    ["platform", "protocol"],
    ["ui", "sim"],
    ["model"],
    ["editor", "files", "link", "report"],
    ["shell", "exchange"],
    ["cli"],
]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"\n]*)"|<([^>\n]*)>)', re.MULTILINE)


def resolved(src, path, quoted, name):
    """The file under src that an include names, or None."""
    places = [path.parent, src] if quoted else [src]
    for place in places:
        candidate = pathlib.Path(os.path.normpath(place / name))
        if candidate.is_file():
            return candidate
    return None


def graph(src, faults):
    arrows = collections.defaultdict(collections.Counter)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == src:
            continue
        folder = path.relative_to(src).parts[0]
        for quoted_name, angle_name in INCLUDE.findall(path.read_text(errors="replace")):
            name = quoted_name or angle_name
            if ".." in pathlib.PurePosixPath(name).parts:
                faults.append(f'{path.relative_to(src)}: "{name}": ".." in an include')
            target = resolved(src, path, bool(quoted_name), name)
            if target is None or not target.is_relative_to(src):
                continue
            parts = target.relative_to(src).parts
            if len(parts) > 1 and parts[0] != folder:
                arrows[folder][parts[0]] += 1
    return arrows


def cycle(arrows, folders):
    """A cycle among folders of one layer, as a list, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in arrows.get(node, {}):
            if nxt not in folders:
                continue
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for f in folders:
        if f not in state:
            found = visit(f, [f])
            if found:
                return found
    return None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "src")
    src = src.resolve()
    faults = []
    arrows = graph(src, faults)
    for folder in sorted(arrows, key=lambda f: (RANK.get(f, 99), f)):
        targets = arrows[folder]
        print(f"{folder:9} -> " + ", ".join(f"{t} ({n})" for t, n in sorted(targets.items(), key=lambda i: (RANK.get(i[0], 99), i[0]))))
        for target in targets:
            if folder not in RANK or target not in RANK:
                faults.append(f"{folder} -> {target}: a folder with no layer")
            elif RANK[target] > RANK[folder]:
                faults.append(f"{folder} -> {target}: an arrow back up")
    for layer in LAYERS:
        found = cycle(arrows, set(layer))
        if found:
            faults.append("a cycle in one layer: " + " -> ".join(found))
    for fault in faults:
        print("include graph: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
