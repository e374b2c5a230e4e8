#!/usr/bin/python3
"""Runs clang-tidy (the checks of .clang-tidy) over the product's sources in the host build's
compile database and fails when it warns about one of them. Tests, benchmarks and the fetched
libraries are not checked. Arguments: the host build's folder and the number of jobs."""

import json
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
PRODUCT = ("uefi", "platform", "browser", "post", "gui", "frontend", "netupdate", "driver",
           "reference-board")
WARNING = re.compile(r"^(/[^:]+):\d+:\d+: (warning|error):")


def main():
    build = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "host"
    jobs = sys.argv[2] if len(sys.argv) > 2 else "4"
    entries = json.loads((build / "compile_commands.json").read_text())
    files = sorted({entry["file"] for entry in entries
                    if Path(entry["file"]).resolve().is_relative_to(ROOT)
                    and Path(entry["file"]).resolve().relative_to(ROOT).parts[0] in PRODUCT})
    run = subprocess.run(["run-clang-tidy-14", "-p", str(build), "-j", jobs, "-quiet", *files],
                         capture_output=True, text=True)
    output = re.sub(r"\x1b\[[0-9;]*m", "", run.stdout + run.stderr)
    findings = sorted({line for line in output.splitlines()
                       if (match := WARNING.match(line))
                       and Path(match.group(1)).resolve().is_relative_to(ROOT)})
    for line in findings:
        print(line.replace(str(ROOT) + "/", ""))
    if findings:
        print(f"clang-tidy: {len(findings)} findings in the product's code", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
