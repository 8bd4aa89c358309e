#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and fails on an
arrow that points back up the layers, or on a cycle between folders of one
layer.

Layers, lowest first; a folder may include its own layer's siblings (without
a cycle) and every layer below.
"""
import collections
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
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def graph(src):
    arrows = collections.defaultdict(collections.Counter)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == src:
            continue
        folder = path.relative_to(src).parts[0]
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            if target != folder:
                arrows[folder][target] += 1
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
    arrows = graph(src)
    faults = []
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
