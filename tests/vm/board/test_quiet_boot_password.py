#!/usr/bin/python3
"""Quiet boot with a user password on the reference board: POST draws the logo, asks for the
password over it, and once the right one is typed the logo is back on the screen."""

import os
import sys
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402
from boot_variables import add_variables  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
PROMPT_SECONDS = 30
LOGO_SECONDS = 6
# The prompt takes the keys at once; a moment later its box is gone, and POST waits its time-out.
SETTLE_SECONDS = 2
# The password record: the user field, the administrator field (20 UTF-16 characters each),
# then the quiet-boot byte. An upper-case password may be stored as it is.
PASSWORD_RECORD_NAME = "OkaZubSetup"
PASSWORD_RECORD_GUID = bytes.fromhex("38fa11c8c8427945a9bb60e94eddfb34")  # C811FA38-42C8-4579-...
PASSWORD_FIELD_BYTES = 40
QUIET_BOOT_ON = 1
PASSWORD = "kestrel"
PROMPT_TITLE = "Enter Password"
# Pixels brighter than this in any channel are the logo's; the screen around it is black.
LIT_MINIMUM = 0x20
# The logo covers at least this share of the screen.
LOGO_SHARE = 0.005


def password_record(user):
    field = user.upper().encode("utf-16-le").ljust(PASSWORD_FIELD_BYTES, b"\0")
    return field + bytes(PASSWORD_FIELD_BYTES) + bytes([QUIET_BOOT_ON])


def lit_share(image):
    pixels = list(image.getdata())
    lit = sum(1 for pixel in pixels if max(pixel[:3]) > LIT_MINIMUM)
    return lit / len(pixels)


def serial_text(vm):
    try:
        return vm.serial_log.read_text(errors="replace")
    except FileNotFoundError:
        return ""


class QuietBootPassword(unittest.TestCase):
    def test_the_logo_is_back_after_the_password(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            add_variables(Path(state) / "vars.fd", [
                (PASSWORD_RECORD_NAME, password_record(PASSWORD), PASSWORD_RECORD_GUID),
            ])
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                deadline = time.monotonic() + PROMPT_SECONDS
                while PROMPT_TITLE not in serial_text(vm):
                    self.assertLess(time.monotonic(), deadline,
                                    "no password prompt:\n" + vm.log_text()[-2000:])
                    self.assertIsNone(vm.process.poll(), "QEMU ended before the prompt")
                    time.sleep(0.2)
                for key in PASSWORD:
                    vm.press(key)
                vm.press("ret")
                time.sleep(SETTLE_SECONDS)
                shot = Path(state) / "after.png"
                deadline = time.monotonic() + LOGO_SECONDS
                while True:
                    image = Image.open(vm.screenshot(shot)).convert("RGB")
                    if lit_share(image) >= LOGO_SHARE:
                        break
                    self.assertLess(time.monotonic(), deadline,
                                    "the logo did not come back:\n" + vm.log_text()[-2000:])
                    time.sleep(0.3)


if __name__ == "__main__":
    unittest.main()
