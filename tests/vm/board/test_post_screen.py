#!/usr/bin/python3
"""The power-on screen on the reference board: with the board's defaults (no logo) POST shows its
text screen at once, the small image and the start-up lines below it; with the logo on, Tab leaves
the logo for that text screen."""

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
SCREEN_SECONDS = 6
# The password record: two empty password fields, then the quiet-boot byte.
PASSWORD_RECORD_NAME = "OkaZubSetup"
PASSWORD_RECORD_GUID = bytes.fromhex("38fa11c8c8427945a9bb60e94eddfb34")  # C811FA38-42C8-4579-...
QUIET_BOOT_ON = bytes(80) + bytes([1])
# At 1024 x 768 the 100 x 31 text area is centred: the image at its top left, the start-up lines
# in the text rows below it.
POST_IMAGE_BOX = (112, 90, 368, 186)
START_UP_LINES_BOX = (112, 200, 912, 240)
# The logo sits in the middle of the screen, where the text screen has nothing.
LOGO_BOX = (300, 300, 724, 420)
# The image's accent, and the grey of the console's text.
ACCENT_MINIMUM = 0xC0
TEXT_GREY = (0x98, 0x98, 0x98)
ENOUGH = 200


def accent_pixels(image, box):
    return sum(1 for r, g, b in image.crop(box).getdata() if b >= ACCENT_MINIMUM and r < 0x60)


def text_pixels(image, box):
    return sum(1 for pixel in image.crop(box).getdata() if pixel == TEXT_GREY)


def lit_pixels(image, box):
    return sum(1 for pixel in image.crop(box).getdata() if max(pixel) > 0x20)


class PostScreen(unittest.TestCase):
    def wait_for(self, vm, folder, condition, what):
        deadline = time.monotonic() + SCREEN_SECONDS
        count = 0
        while True:
            count += 1
            image = Image.open(vm.screenshot(Path(folder) / f"{count:03}.png")).convert("RGB")
            if condition(image):
                return image
            self.assertLess(time.monotonic(), deadline,
                            f"the screen did not show {what}:\n" + vm.log_text()[-1500:])
            time.sleep(0.3)

    def is_text_screen(self, image):
        return (accent_pixels(image, POST_IMAGE_BOX) > ENOUGH
                and text_pixels(image, START_UP_LINES_BOX) > ENOUGH
                and lit_pixels(image, LOGO_BOX) == 0)

    def test_the_defaults_show_the_text_screen_at_once(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                self.wait_for(vm, state, self.is_text_screen, "the text POST screen")

    def test_tab_leaves_the_logo_for_the_text_screen(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            add_variables(Path(state) / "vars.fd",
                          [(PASSWORD_RECORD_NAME, QUIET_BOOT_ON, PASSWORD_RECORD_GUID)])
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                self.wait_for(vm, state, lambda image: lit_pixels(image, LOGO_BOX) > ENOUGH,
                              "the logo")
                vm.press("tab")
                self.wait_for(vm, state, self.is_text_screen, "the text POST screen after Tab")


if __name__ == "__main__":
    unittest.main()
