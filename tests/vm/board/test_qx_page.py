#!/usr/bin/python3
"""The QX page on the reference board, the first screen of setup: its corner ornaments pulse and
its clock shows the machine's time; a click on the clock opens the date and time dialog, which
Esc closes; F8 opens the boot menu with the boot disk, which Esc closes; the pointer over
"Search on FAQ" raises the FAQ card.

FOYER_SCREENSHOT_DIR, when set, keeps the screenshots as clock-*.png for a person to look at."""

import os
import sys
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
SCREENSHOT_DIR = os.environ.get("FOYER_SCREENSHOT_DIR")

# The page on the 1024 x 768 layout.
CLOCK = (100, 56)
LOWER_CORNER_BOX = (0, 688, 370, 768)
FAQ_BUTTON = (796, 730)
FAQ_CARD_BOX = (700, 609, 1000, 709)
# Parts of the dialogs' accent titles where the page itself has no accent, and the first row of
# the boot menu's list.
DATE_TIME_TITLE_BOX = (530, 226, 622, 246)
BOOT_MENU_TITLE_BOX = (256, 239, 340, 271)
BOOT_MENU_FIRST_ROW_BOX = (256, 281, 768, 305)
ENOUGH_TEXT = 60
ANSWER_SECONDS = ui.QX_ANSWER_SECONDS


class QxPage(unittest.TestCase):
    def keep(self, image, name):
        if SCREENSHOT_DIR:
            Path(SCREENSHOT_DIR).mkdir(parents=True, exist_ok=True)
            image.save(Path(SCREENSHOT_DIR) / f"clock-{name}.png")

    def titled(self, image, box):
        return ui.accent_pixels(image, box) > ui.ENOUGH_ACCENT

    def press(self, screen, vm, key):
        # The pulse keeps the page moving, so a screenshot a while after the key is the answer.
        vm.press(key)
        time.sleep(ANSWER_SECONDS)
        return screen.shot()

    def slow_click(self, screen, vm, x, y):
        # The page's passes are long under emulation: press and release each outlast one.
        vm.point(x, y)
        time.sleep(0.5)
        vm.point(x, y, buttons=("left",))
        time.sleep(0.8)
        vm.point(x, y)
        time.sleep(0.5)
        vm.point(*ui.POINTER_REST)
        time.sleep(ANSWER_SECONDS)
        return screen.shot()

    def test_clock_boot_menu_and_faq(self):
        with ui.started_machine(FIRMWARE_DIR, "qx_page", rtc_base="2017-03-06T14:05:09") as (
                screen, vm):
            self.walk(screen, vm)

    def walk(self, screen, vm):
        page = screen.open_qx_page()
        self.keep(page, "qx-page")
        time.sleep(0.7)
        later = screen.shot()
        self.assertGreater(ui.differing_share(page.crop(LOWER_CORNER_BOX),
                                              later.crop(LOWER_CORNER_BOX)), 0,
                           "the corner ornament stood still")

        dialog = self.slow_click(screen, vm, *CLOCK)
        self.keep(dialog, "date-time")
        self.assertTrue(self.titled(dialog, DATE_TIME_TITLE_BOX), "the clock opened no dialog")
        closed = self.press(screen, vm, "esc")
        self.assertFalse(self.titled(closed, DATE_TIME_TITLE_BOX), "Esc left the dialog open")

        menu = self.press(screen, vm, "f8")
        self.keep(menu, "boot-menu")
        self.assertTrue(self.titled(menu, BOOT_MENU_TITLE_BOX), "F8 opened no boot menu")
        self.assertGreater(ui.text_pixels(menu, BOOT_MENU_FIRST_ROW_BOX), ENOUGH_TEXT,
                           "the boot menu lists no device")
        back = self.press(screen, vm, "esc")
        self.assertFalse(self.titled(back, BOOT_MENU_TITLE_BOX), "Esc left the boot menu open")

        vm.point(*FAQ_BUTTON)
        time.sleep(ANSWER_SECONDS)
        card = screen.shot()
        self.keep(card, "faq")
        self.assertFalse(ui.looks_same(back.crop(FAQ_CARD_BOX), card.crop(FAQ_CARD_BOX)),
                         "the pointer over the FAQ button raised no card")


if __name__ == "__main__":
    unittest.main()
