#!/usr/bin/python3
"""Starts the Skia probe in QEMU on Debian's virtual-machine firmware, captures the screen, and
checks what a person would see: the panel, anti-aliased text in the accent and value colours,
every character present in the face, and the picture's colours where the picture was drawn.

usage: run_probe.py --image skia_probe.efi --work DIR [--timeout SECONDS] [--reference FRAME.ppm]
       run_probe.py --host skia_probe_host --work DIR
The first leaves DIR/screen.png, DIR/screen.ppm, DIR/debug.log and DIR/serial.log behind; with
--reference it also requires the screen to equal that frame (the host twin's) pixel for pixel.
The second runs the host twin, which draws the same scene into DIR/screen.ppm, and checks that.
Exits 0 when every check holds.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import time

OVMF_CODE = "/usr/share/OVMF/OVMF_CODE_4M.fd"
OVMF_VARS = "/usr/share/OVMF/OVMF_VARS_4M.fd"
SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
DEFAULT_TIMEOUT = 90
POLL_SECONDS = 0.2
QMP_TIMEOUT = 10
REPORT_PREFIX = "skia-probe: "

# What probe_main.cpp draws, and where.
BACKGROUND = (0x0B, 0x12, 0x20)
PANEL = (0x16, 0x21, 0x3A)
ACCENT = (0x1C, 0xEC, 0xFE)
VALUE = (0xFF, 0xFF, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)
PICTURE_DIAGONAL = (0x0B, 0x12, 0x20)
PICTURE_LEFT, PICTURE_TOP = 72, 360
# (name, box left, top, right, bottom, text colour): the bands that hold each text line.
TEXT_BANDS = [
    ("Latin title", 72, 90, 1000, 145, ACCENT),
    ("CJK line", 72, 170, 1000, 235, VALUE),
]
# Edge pixels of anti-aliased text lie strictly between the panel and the text colour.
MIN_SOLID_PIXELS = 400
MIN_EDGE_PIXELS = 400
COLOUR_TOLERANCE = 6
# make_package_list.py's list: its GUID's first field, a 20-byte header and the end package.
PACKAGE_LIST_REPORT = "package list 4d9e9ab5 length 24"


class Qmp:
    def __init__(self, path, deadline):
        while True:
            try:
                self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.socket.settimeout(QMP_TIMEOUT)
                self.socket.connect(path)
                break
            except OSError:
                self.socket.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(POLL_SECONDS)
        self.reader = self.socket.makefile("r")
        self.reader.readline()  # the greeting
        self.Execute("qmp_capabilities")

    def Execute(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.socket.sendall(json.dumps(message).encode() + b"\n")
        while True:
            reply = json.loads(self.reader.readline())
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"QMP {command}: {reply['error'].get('desc')}")


def ReadPpm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError("unexpected screen dump format")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:]


class Screen:
    def __init__(self, path):
        self.width, self.height, self.pixels = ReadPpm(path)

    def At(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])


def Near(colour, expected, tolerance=COLOUR_TOLERANCE):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def Between(colour, low, high):
    """Strictly inside the box spanned by two colours, away from both: a blended edge pixel."""
    if Near(colour, low) or Near(colour, high):
        return False
    return all(min(a, b) - COLOUR_TOLERANCE <= c <= max(a, b) + COLOUR_TOLERANCE
               for c, a, b in zip(colour, low, high))


def CheckScreen(screen, reports, host):
    failures = []

    def Expect(condition, what):
        if not condition:
            failures.append(what)

    Expect((screen.width, screen.height) == (SCREEN_WIDTH, SCREEN_HEIGHT),
           f"screen is {screen.width}x{screen.height}")
    Expect(f"mode {SCREEN_WIDTH}x{SCREEN_HEIGHT}" in reports, "probe did not report the mode")
    if not host:  # the firmware's own duties: the image's constructors and its resource
        Expect("constructors ran" in reports, "static constructors did not run")
        Expect("runtime ok" in reports, f"the run time failed: {reports}")
        Expect(PACKAGE_LIST_REPORT in reports, "the loader did not publish the HII resource")
    Expect("missing glyphs 0" in reports, "the face lacks characters of the text")
    Expect("picture 128x128" in reports, "the picture was not decoded")
    Expect("drawn on the screen" in reports, "the probe did not finish drawing")
    Expect(Near(screen.At(8, 8), BACKGROUND), f"background at (8, 8) is {screen.At(8, 8)}")
    Expect(Near(screen.At(60, 700), PANEL), f"panel at (60, 700) is {screen.At(60, 700)}")

    for name, left, top, right, bottom, colour in TEXT_BANDS:
        solid = edge = 0
        for y in range(top, bottom):
            for x in range(left, right):
                pixel = screen.At(x, y)
                if Near(pixel, colour):
                    solid += 1
                elif Between(pixel, PANEL, colour):
                    edge += 1
        Expect(solid >= MIN_SOLID_PIXELS, f"{name}: only {solid} pixels in the text colour")
        Expect(edge >= MIN_EDGE_PIXELS, f"{name}: only {edge} blended edge pixels (not anti-aliased?)")

    for (x, y), expected, what in [((64, 44), WHITE, "circle"), ((20, 64), ACCENT, "square"),
                                   ((40, 88), PICTURE_DIAGONAL, "stroke"),
                                   ((1, 1), PANEL, "transparent corner")]:
        pixel = screen.At(PICTURE_LEFT + x, PICTURE_TOP + y)
        Expect(Near(pixel, expected), f"picture {what} at ({x}, {y}) is {pixel}")
    return failures


def ReportsIn(lines):
    return [line[len(REPORT_PREFIX):].strip() for line in lines if line.startswith(REPORT_PREFIX)]


def Reports(debug_log):
    try:
        with open(debug_log, "r", errors="replace") as file:
            return ReportsIn(file)
    except OSError:
        return []


def RunHost(program, work, timeout):
    """Runs the host twin; returns its reports and the path of its frame."""
    frame = os.path.join(work, "screen.ppm")
    result = subprocess.run([program, frame], stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError(f"{program} failed: {result.stderr.strip()}")
    return ReportsIn(result.stdout.splitlines()), frame


def RunVm(image, work, timeout):
    """Starts the probe in QEMU; returns its reports and the path of the captured screen."""
    qemu = shutil.which("qemu-system-x86_64")
    if qemu is None or not os.path.exists(OVMF_CODE):
        raise RuntimeError("qemu-system-x86 and ovmf are needed")
    paths = {name: os.path.join(work, name) for name in
             ("vars.fd", "qmp.sock", "debug.log", "serial.log", "screen.ppm", "screen.png")}
    for path in paths.values():
        if os.path.exists(path):
            os.remove(path)
    shutil.copyfile(OVMF_VARS, paths["vars.fd"])
    command = [
        qemu, "-machine", "q35,smm=off", "-accel", "tcg", "-m", "256", "-nodefaults",
        "-drive", f"if=pflash,format=raw,readonly=on,file={OVMF_CODE}",
        "-drive", f"if=pflash,format=raw,file={paths['vars.fd']}",
        "-device", f"VGA,xres={SCREEN_WIDTH},yres={SCREEN_HEIGHT}",
        "-kernel", os.path.abspath(image), "-display", "none", "-net", "none",
        "-debugcon", f"file:{paths['debug.log']}", "-serial", f"file:{paths['serial.log']}",
        "-qmp", f"unix:{paths['qmp.sock']},server=on,wait=off",
    ]
    deadline = time.monotonic() + timeout
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        qmp = Qmp(paths["qmp.sock"], deadline)
        while not any(line.startswith("drawn") for line in Reports(paths["debug.log"])):
            if process.poll() is not None:
                raise RuntimeError(f"QEMU ended early: {process.stderr.read().decode().strip()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"the probe did not finish drawing within {timeout:.0f} s "
                                   f"(reports: {Reports(paths['debug.log'])})")
            time.sleep(POLL_SECONDS)
        qmp.Execute("screendump", filename=paths["screen.ppm"])
        qmp.Execute("screendump", filename=paths["screen.png"], format="png")
        qmp.Execute("quit")
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
    return Reports(paths["debug.log"]), paths["screen.ppm"]


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--image", help="the probe's UEFI image, to run in QEMU")
    source.add_argument("--host", help="the probe's host twin, to run here")
    parser.add_argument("--work", required=True)
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT)
    parser.add_argument("--reference", help="a frame the screen must equal")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = os.path.abspath(args.work)
    try:
        if args.image:
            reports, frame = RunVm(args.image, work, args.timeout)
        else:
            reports, frame = RunHost(args.host, work, args.timeout)
        screen = Screen(frame)
        failures = CheckScreen(screen, reports, host=args.host is not None)
        if args.reference:
            reference = Screen(args.reference)
            if (reference.width, reference.height, reference.pixels) != (
                    screen.width, screen.height, screen.pixels):
                differing = sum(1 for i in range(0, min(len(screen.pixels),
                                                        len(reference.pixels)), 3)
                                if screen.pixels[i:i + 3] != reference.pixels[i:i + 3])
                failures.append(f"the screen differs from {args.reference} in {differing} pixels")
    except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
        print(f"run_probe: {error}", file=sys.stderr)
        return 1
    for report in reports:
        if report.startswith("layer churn"):
            print(f"run_probe: {report}")
    for failure in failures:
        print(f"run_probe: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
