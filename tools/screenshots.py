#!/usr/bin/python3
"""Takes the README's screenshots from the running driver on the reference board: the QX page, the
Advanced mode, the fan curve and the Advanced mode in Japanese. Each comes from a machine of its
own with fresh NVRAM; the pictures go to docs/images/. Needs the firmware build."""

import argparse
import sys
import tempfile
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(ROOT / "tests" / "vm" / "board"))
import machine  # noqa: E402
from boot_variables import add_variables  # noqa: E402
from setup_screen import Screen  # noqa: E402

# The board keeps "PlatformLang" under a GUID of its own (its loader shadows the global variable).
BOARD_SHADOW_GUID = uuid.UUID("5C4F2B8E-31D7-4A6B-9E05-7AC138D264F9")
# The pointer waits in the corner, where only a pixel of the arrow shows.
POINTER_AWAY = (1023, 767)


def OpenSetup(screen):
    """Delete at POST until setup shows; the board opens it on the QX page."""
    return screen.open_setup("delete", pointer=POINTER_AWAY)


def QxPage(screen):
    return OpenSetup(screen)


def AdvancedMode(screen):
    return screen.leave_qx_page(OpenSetup(screen))


def FanCurve(screen):
    screen.leave_qx_page(OpenSetup(screen))
    screen.press("f6")
    time.sleep(2)
    return screen.settle()


SHOTS = {
    "qx-page": (QxPage, None),
    "advanced-mode": (AdvancedMode, None),
    "fan-curve": (FanCurve, None),
    "advanced-mode-japanese": (AdvancedMode, "ja-JP"),
}


def Take(firmware_dir, name, scratch, out_dir):
    take, language = SHOTS[name]
    state = Path(scratch) / name
    machine.make_state(state)
    if language is not None:
        add_variables(state / "vars.fd", [
            ("PlatformLang", language.encode("ascii") + b"\0", BOARD_SHADOW_GUID.bytes_le)])
    folder = Path(scratch) / f"{name}-screens"
    folder.mkdir()
    with machine.Machine(firmware_dir, state) as vm:
        screen = Screen(vm, folder)
        take(screen)
        vm.point(*POINTER_AWAY)
        image = screen.settle()
    out = Path(out_dir) / f"{name}.png"
    image.save(out)
    print(f"screenshots: {out.relative_to(ROOT) if out.is_relative_to(ROOT) else out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--firmware", default=str(ROOT / "build" / "firmware"))
    parser.add_argument("--out", default=str(ROOT / "docs" / "images"))
    parser.add_argument("names", nargs="*", help=f"which shots (default all: {', '.join(SHOTS)})")
    args = parser.parse_args()
    Path(args.out).mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name in args.names or SHOTS:
            Take(args.firmware, name, scratch, args.out)


if __name__ == "__main__":
    main()
