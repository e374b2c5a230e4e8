#!/usr/bin/python3
"""Setup on screens other than 1024 x 768: a 1024 x 600 panel, and a 1920 x 1080 one whose
preferred mode is not 1024 wide. On each, the QX page, the Advanced mode and a dialog fill the
mode that setup takes, without a black strip where the design layout's 768 rows would end."""

import os
import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))

SCREENS = [(1024, 600), (1920, 1080)]
DESIGN_WIDTH = 1024
DESIGN_HEIGHT = 768
# The lowest rows of the screen: the Advanced mode's version line and the QX page's bottom bar
# are drawn there, so they are never all black.
FOOT_SHARE = 0.06
FOOT_LIT_MINIMUM = 200
LIT = 0x10


def scaled(image, box):
    """A box of the design layout on the screen of `image`."""
    sx = image.width / DESIGN_WIDTH
    sy = image.height / DESIGN_HEIGHT
    return (round(box[0] * sx), round(box[1] * sy), round(box[2] * sx), round(box[3] * sy))


def lit_in_foot(image):
    foot = image.crop((0, round(image.height * (1 - FOOT_SHARE)), image.width, image.height))
    return sum(1 for pixel in foot.getdata() if max(pixel[:3]) >= LIT)


class SetupScreenSizes(unittest.TestCase):
    def test_setup_fills_a_1024_by_600_and_a_1920_by_1080_screen(self):
        kept = os.environ.get("FOYER_VM_STATE")
        with tempfile.TemporaryDirectory() as scratch:
            for width, height in SCREENS:
                with self.subTest(screen=f"{width}x{height}"):
                    name = f"{self._testMethodName}-{width}x{height}"
                    state = Path(kept) / name if kept else Path(scratch) / name
                    shutil.rmtree(state, ignore_errors=True)
                    machine.make_state(state)
                    with machine.Machine(FIRMWARE_DIR, state, screen=(width, height)) as vm:
                        self.walk(ui.Screen(vm, state), (width, height))

    def assert_filled(self, image, what):
        self.assertGreater(ui.panel_pixels(image), image.width * image.height // 3,
                           f"{what} is not drawn")
        self.assertGreater(lit_in_foot(image), FOOT_LIT_MINIMUM,
                           f"{what} leaves the foot of the {image.width}x{image.height} screen "
                           "black")

    def walk(self, screen, size):
        rest = (min(ui.POINTER_REST[0], size[0] - 1), ui.POINTER_REST[1])
        qx = screen.open_setup("f2", pointer=rest)
        if screen.dialog_shown(qx):
            qx = screen.press("esc")
        # Setup runs in a mode of the design width when the screen has one, else in the screen's.
        self.assertIn(qx.width, (DESIGN_WIDTH, size[0]))
        self.assert_filled(qx, "the QX page")

        deadline = time.monotonic() + ui.SETUP_SECONDS
        advanced = qx
        while ui.text_pixels(advanced, scaled(advanced, ui.VERSION_LINE_BOX)) <= \
                ui.VERSION_LINE_MINIMUM:
            self.assertLess(time.monotonic(), deadline, "F7 did not open the Advanced mode")
            screen.vm.press("f7")
            time.sleep(ui.KEY_REPEAT_SECONDS)
            advanced = screen.settle()
        self.assertEqual(advanced.size, qx.size, "the mode changed between the pages")
        self.assert_filled(advanced, "the Advanced mode")
        self.assertGreater(ui.accent_pixels(advanced, scaled(advanced, ui.PAGE_TITLE_BOX)), 0,
                           "the page has no title")

        summary = screen.press("f10")
        self.assertGreater(ui.accent_pixels(summary, scaled(summary, ui.DIALOG_TITLE_BOX)),
                           ui.ENOUGH_ACCENT, "F10 showed no save summary")
        self.assertGreater(ui.text_pixels(summary, scaled(summary, ui.CHANGE_LINE_BOX)), 0,
                           "the save summary lists nothing")
        back = screen.press("esc")
        self.assertLessEqual(ui.accent_pixels(back, scaled(back, ui.DIALOG_TITLE_BOX)),
                             ui.ENOUGH_ACCENT, "Esc left the save summary open")


if __name__ == "__main__":
    unittest.main()
