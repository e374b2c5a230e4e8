#!/usr/bin/python3
"""Fails when an include points up the layers: uefi and platform < browser < post < gui <
frontend < netupdate < driver. The reference board sees uefi and platform only."""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RANK = {"uefi": 0, "platform": 0, "browser": 1, "post": 2, "gui": 3, "frontend": 4,
        "netupdate": 5, "driver": 6}
BOARD = "reference-board"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    files = subprocess.run(["git", "ls-files", "*.h", "*.cpp", "*.c"], cwd=ROOT, check=True,
                           capture_output=True, text=True).stdout.split()
    faults = []
    for name in files:
        layer = name.split("/")[0]
        if layer not in RANK and layer != BOARD:
            continue
        for number, line in enumerate((ROOT / name).read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or not (ROOT / match.group(1)).exists():
                continue
            target = match.group(1).split("/")[0]
            if target not in RANK:
                continue
            allowed = RANK[target] == 0 if layer == BOARD else RANK[target] <= RANK[layer]
            if not allowed:
                faults.append(f"{name}:{number}: {layer} may not include {match.group(1)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
