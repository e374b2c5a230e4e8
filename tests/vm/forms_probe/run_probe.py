#!/usr/bin/python3
"""Starts the forms probe in QEMU on Debian's virtual-machine firmware, with an e1000 card and
its iPXE option ROM and a TPM 2.0 (swtpm) attached, and checks the probe's report: every
platform-setup form set that the stock drivers register was parsed into pages and controls, and
every store of those form sets gave a value through its driver.

usage: run_probe.py --image forms_probe.efi --work DIR [--timeout SECONDS]
Leaves DIR/debug.log behind; exits 0 when every check holds.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "machine"))
import machine  # noqa: E402

DEFAULT_TIMEOUT = 150
POLL_SECONDS = 0.5
SWTPM_START_SECONDS = 5
REPORT_PREFIX = "forms-probe: "

# Words of the titles of the form sets that the platform registers, with the card and the TPM.
EXPECTED_TITLES = [
    "Secure Boot", "iSCSI", "TLS", "RAM Disk", "Driver Health", "Platform", "VLAN", "IPv4",
    "IPv6", "HTTP Boot", "iPXE", "TCG2",
]
# Stores whose drivers answer no request form for them, by words of their form set's title and
# the store's kind or name. iPXE's configuration access takes a name/value request's header and
# refuses with EFI_UNSUPPORTED whatever follows it: each name, all names in one request, nothing
# at all (the header alone); a request of nothing is EFI_INVALID_PARAMETER, and configuration
# routing exports nothing under its GUID. The platform form declares its buffer store as
# "MainFormState": every request of that name, by configuration access or routing, is refused
# with EFI_NOT_FOUND at its first character; its driver answers only a request of nothing, and
# then under the name "PlatformConfig", which is not the store the form reads. They are reported,
# not failed; one that starts to give a value is noted.
KNOWN_UNREAD = [("iPXE", "name/value"), ("Platform Configuration", "MainFormState")]
FORM_SET = re.compile(r'form set (\S+) "([^"]*)" class (\d+) (parsed|not parsed), '
                      r'(\d+) pages, (\d+) controls')
STORE = re.compile(r'  store "([^"]*)" (\S+) of (\d+) bytes: (\d+) bytes read')


def Reports(log):
    return [line[len(REPORT_PREFIX):] for line in log.splitlines()
            if line.startswith(REPORT_PREFIX)]


def StartTpm(work):
    swtpm = shutil.which("swtpm")
    if swtpm is None:
        raise RuntimeError("swtpm is needed (package swtpm)")
    state = work / "tpm"
    state.mkdir()
    socket_path = work / "tpm.sock"
    process = subprocess.Popen([swtpm, "socket", "--tpm2", "--tpmstate", f"dir={state}",
                                "--ctrl", f"type=unixio,path={socket_path}"],
                               stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + SWTPM_START_SECONDS
    while not socket_path.exists():
        if process.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("swtpm did not start")
        time.sleep(0.1)
    return process, socket_path


def RunVm(image, work, timeout):
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    shutil.copyfile(machine.OVMF_VARS, work / "vars.fd")
    debug_log = work / "debug.log"
    tpm, tpm_socket = StartTpm(work)
    qemu = None
    try:
        qemu = subprocess.Popen([
            "qemu-system-x86_64", "-machine", "q35,smm=off",
            "-accel", "kvm" if machine.kvm_usable() else "tcg", "-m", "256", "-nodefaults",
            "-drive", f"if=pflash,format=raw,readonly=on,file={machine.OVMF_CODE}",
            "-drive", f"if=pflash,format=raw,file={work / 'vars.fd'}",
            "-device", "VGA", "-display", "none",
            "-netdev", "user,id=net0,restrict=on", "-device", "e1000,netdev=net0",
            "-chardev", f"socket,id=tpm,path={tpm_socket}",
            "-tpmdev", "emulator,id=tpm0,chardev=tpm", "-device", "tpm-tis,tpmdev=tpm0",
            "-kernel", str(image), "-debugcon", f"file:{debug_log}",
            "-serial", f"file:{work / 'serial.log'}",
        ], stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            log = debug_log.read_text(errors="replace") if debug_log.exists() else ""
            if (REPORT_PREFIX + "summary") in log or (REPORT_PREFIX + "stopped") in log:
                return log
            if "X64 Exception" in log or qemu.poll() is not None:
                raise RuntimeError("the machine stopped:\n" + log[-2000:])
            time.sleep(POLL_SECONDS)
        raise RuntimeError("no summary in time")
    finally:
        for process in (qemu, tpm):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def Check(reports):
    failures = []
    form_sets = []
    current = None
    for line in reports:
        match = FORM_SET.match(line)
        if match:
            current = {"title": match[2], "parsed": match[4] == "parsed",
                       "pages": int(match[5]), "controls": int(match[6]), "stores": []}
            form_sets.append(current)
            continue
        match = STORE.match(line)
        if match and current is not None:
            current["stores"].append((match[1], match[2], int(match[3]), int(match[4])))
    if not any(line.startswith("summary") for line in reports):
        failures.append("no summary: " + (reports[-1] if reports else "no report"))
    for words in EXPECTED_TITLES:
        found = [f for f in form_sets if words.lower() in f["title"].lower()]
        if not found:
            failures.append(f'no form set titled with "{words}"')
            continue
        for form_set in found:
            if not form_set["parsed"] or form_set["pages"] == 0 or form_set["controls"] == 0:
                failures.append(f'"{form_set["title"]}" gave no pages or controls')
    for form_set in form_sets:
        for name, kind, size, read in form_set["stores"]:
            known = any(words in form_set["title"] and label in (kind, name)
                        for words, label in KNOWN_UNREAD)
            if known:
                print(f'known: "{form_set["title"]}": store "{name}" ({kind}) read '
                      f'{read} bytes' + (" (now read: update KNOWN_UNREAD)" if read else ""))
                continue
            # A store's value comes through its driver; a variable store that the platform
            # has not written yet is the only one allowed to be empty.
            if read == 0 and kind != "variable":
                failures.append(f'"{form_set["title"]}": store "{name}" ({kind}) read nothing')
            if read > size and size != 0:
                failures.append(f'"{form_set["title"]}": store "{name}" read {read} of {size}')
    return failures


def Main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--timeout", type=int, default=DEFAULT_TIMEOUT)
    args = parser.parse_args()
    log = RunVm(args.image, args.work, args.timeout)
    reports = Reports(log)
    print("\n".join(reports))
    failures = Check(reports)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
