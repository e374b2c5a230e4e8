#!/usr/bin/python3
"""Times an 8 MiB download in the machine: the update's HTTP client beside a bare TCP4 receive
loop, both against nginx on the update peers' tap (update_peers.py), in a network namespace that
this script makes. Writes the two times to a JSON file for ./bench's figures and checks that the
client takes at most twice the bare loop's time. Where no namespace can be made it says so and
exits with the skip code.

usage: run_probe.py --image download_probe.efi [--results FILE] [--timeout SECONDS]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "tools" / "machine"))
sys.path.insert(0, str(HERE.parent / "online_update"))
import machine  # noqa: E402
import update_peers  # noqa: E402

INSIDE = "FOYER_DOWNLOAD_NAMESPACE"
FILE_BYTES = 8 << 20
FILE_PATH = "pub/VORN/mb/rom/big.zip"
PREFIX = "download-probe: "
# The client may take at most this many times the bare loop's time.
LIMIT = 2.0
POLL_SECONDS = 0.5
TIME_LINE = re.compile(r"(\w[\w-]*) 0x([0-9a-f]+) (\d+) bytes (\d+) us")


def run_machine(image, work, timeout):
    shutil.copyfile(machine.OVMF_VARS, work / "vars.fd")
    debug_log = work / "debug.log"
    command = ["qemu-system-x86_64", "-machine", "q35,smm=off",
               "-accel", "kvm" if machine.kvm_usable() else "tcg", "-m", "256", "-nodefaults",
               "-drive", f"if=pflash,format=raw,readonly=on,file={machine.OVMF_CODE}",
               "-drive", f"if=pflash,format=raw,file={work / 'vars.fd'}",
               "-display", "none", "-kernel", str(image), "-debugcon", f"file:{debug_log}",
               "-serial", f"file:{work / 'serial.log'}"] + update_peers.machine_arguments()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            log = debug_log.read_text(errors="replace") if debug_log.exists() else ""
            if PREFIX + "summary" in log:
                return log
            if "X64 Exception" in log or process.poll() is not None:
                raise RuntimeError("the machine stopped:\n" + log[-3000:])
            time.sleep(POLL_SECONDS)
        raise RuntimeError("no summary in time:\n" + log[-3000:])
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=10)


def times(log):
    found = {}
    for line in log.splitlines():
        if not line.startswith(PREFIX):
            continue
        match = TIME_LINE.search(line[len(PREFIX):])
        if match:
            name, status, size, microseconds = match.groups()
            found[name] = (int(status, 16), int(size), int(microseconds))
    return found


def measure(options):
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        update_peers.make_tap()
        update_peers.make_site(work, options.image)  # any capsule will do for the site
        big = work / "www" / FILE_PATH
        big.write_bytes(os.urandom(FILE_BYTES))
        with update_peers.Peers(work):
            log = run_machine(options.image, work, options.timeout)
    found = times(log)
    print("\n".join(line for line in log.splitlines() if line.startswith(PREFIX)))
    for name in ("bare", "client"):
        if name not in found or found[name][0] != 0:
            print(f"download probe: the {name} read failed")
            return 1
    if found["client"][1] != FILE_BYTES:
        print(f"download probe: the client read {found['client'][1]} bytes")
        return 1
    bare, client = found["bare"][2], found["client"][2]
    ratio = client / bare
    print(f"download probe: 8 MiB in {client / 1e6:.3f} s by the client, {bare / 1e6:.3f} s by "
          f"the bare loop: {ratio:.2f} times (at most {LIMIT})")
    if options.results:
        Path(options.results).write_text(json.dumps(
            {"client_seconds": client / 1e6, "bare_seconds": bare / 1e6,
             "accelerator": "kvm" if machine.kvm_usable() else "tcg"}))
    return 0 if ratio <= LIMIT else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--image", required=True, type=Path)
    parser.add_argument("--results", help="JSON file for ./bench's figures")
    parser.add_argument("--timeout", type=float, default=300)
    options = parser.parse_args()
    outside = update_peers.run_inside_namespace(__file__, INSIDE)
    if outside is not None:
        return outside
    return measure(options)


if __name__ == "__main__":
    sys.exit(main())
