#!/usr/bin/python3
"""Fails when an include points up the layers: uefi and platform < browser < post < gui <
frontend < netupdate < driver. The reference board sees uefi and platform only. An include is
judged by its path's first part, so that generated headers, which are not in the source tree,
count as their layer's."""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RANK = {"uefi": 0, "platform": 0, "browser": 1, "post": 2, "gui": 3, "frontend": 4,
        "netupdate": 5, "driver": 6}
BOARD = "reference-board"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def include_faults(name, text):
    """The includes of the file `name` (a path from the tree's root) that point up the layers."""
    layer = name.split("/")[0]
    if layer not in RANK and layer != BOARD:
        return []
    faults = []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = match.group(1).split("/")[0]
        if target not in RANK:
            continue
        allowed = RANK[target] == 0 if layer == BOARD else RANK[target] <= RANK[layer]
        if not allowed:
            faults.append(f"{name}:{number}: {layer} may not include {match.group(1)}")
    return faults


def main():
    files = subprocess.run(["git", "ls-files", "*.h", "*.cpp", "*.c"], cwd=ROOT, check=True,
                           capture_output=True, text=True).stdout.split()
    faults = [fault for name in files
              for fault in include_faults(name, (ROOT / name).read_text(errors="replace"))]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
