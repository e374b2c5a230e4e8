#!/usr/bin/python3
"""Setup on the reference board: F2 at POST opens the graphical setup on the Advanced mode's
frame, whose panels and accent-coloured tab and page titles replace the POST screen."""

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

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
SETUP_SECONDS = 30
KEY_REPEAT_SECONDS = 4
ACCENT = (0x1C, 0xEC, 0xFE)
# The frame's panels are lighter than the POST screen's black.
PANEL_MINIMUM = 0x10


def accent_pixels(image):
    return sum(1 for pixel in image.getdata() if pixel[:3] == ACCENT)


def panel_pixels(image):
    return sum(1 for pixel in image.getdata() if min(pixel[:3]) >= PANEL_MINIMUM)


class SetupOpens(unittest.TestCase):
    def test_f2_at_post_shows_the_advanced_mode(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                shot = Path(state) / "setup.png"
                deadline = time.monotonic() + SETUP_SECONDS
                next_press = 0
                while True:
                    # The key again until setup shows: in setup itself F2 would ask a question.
                    if time.monotonic() >= next_press:
                        vm.press("f2")
                        next_press = time.monotonic() + KEY_REPEAT_SECONDS
                    self.assertIsNone(vm.process.poll(), "QEMU ended before setup showed")
                    image = Image.open(vm.screenshot(shot)).convert("RGB")
                    width, height = image.size
                    if accent_pixels(image) > 0 and panel_pixels(image) > width * height // 3:
                        break
                    self.assertLess(time.monotonic(), deadline,
                                    "setup did not show:\n" + vm.log_text()[-2000:])
                    time.sleep(0.5)
                self.assertEqual((width, height), (1024, 768))


if __name__ == "__main__":
    unittest.main()
