#!/usr/bin/python3
"""The start screen on the reference board: the board's "Start Screen" row on the Tool tab asks
setup to leave its form set; after "Exit Without Saving" the start screen shows its five buttons.
The keyboard moves along them and Enter on "Enter Setup" opens setup again; so does a click.

FOYER_VM_STATE keeps the machine's folder, and with it every screenshot, for a look."""

import os
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))

# The Tool tab's "Start Screen" row.
START_SCREEN_ROW = (60, 258)
# The start screen's buttons on the 1024 x 768 layout, one below the other.
BUTTON_X = 512
FIRST_BUTTON_Y = 149
BUTTON_PITCH = 104
BUTTON_HALF = (400, 40)
# A focused button is filled with the accent, as nothing on setup's pages is; one always is.
FOCUSED_ACCENT = 20000


def button_box(place):
    y = FIRST_BUTTON_Y + place * BUTTON_PITCH
    return (BUTTON_X - BUTTON_HALF[0], y - BUTTON_HALF[1], BUTTON_X + BUTTON_HALF[0],
            y + BUTTON_HALF[1])


def focused_button(image):
    for place in range(5):
        if ui.accent_pixels(image, button_box(place)) > FOCUSED_ACCENT:
            return place
    return None


class FrontPage(unittest.TestCase):
    def on_start_screen(self, image):
        return focused_button(image) is not None

    def reach_start_screen(self, screen):
        screen.click(ui.TAB_X["Tool"], ui.TAB_Y)
        # A click on the row focuses it, or already chooses it.
        question = screen.click(*START_SCREEN_ROW)
        if not screen.dialog_shown(question):
            question = screen.press("ret")
        self.assertTrue(screen.dialog_shown(question), "the row asked nothing")
        start = screen.press("ret")
        self.assertTrue(self.on_start_screen(start), "Ok did not show the start screen")
        return start

    def test_reached_from_the_pages_and_used_by_keyboard_and_pointer(self):
        with ui.started_machine(FIRMWARE_DIR, "front_page") as (screen, _):
            self.walk(screen)

    def walk(self, screen):
        screen.enter_setup()
        start = self.reach_start_screen(screen)
        self.assertEqual(focused_button(start), 0)
        self.assertEqual(focused_button(screen.press("down")), 1)
        self.assertEqual(focused_button(screen.press("up")), 0)
        again = screen.press("ret")
        self.assertFalse(self.on_start_screen(again), "Enter on Enter Setup stayed")
        screen.leave_qx_page(again)

        self.reach_start_screen(screen)
        clicked = screen.click(BUTTON_X, FIRST_BUTTON_Y)
        self.assertFalse(self.on_start_screen(clicked), "a click on Enter Setup stayed")
        screen.leave_qx_page(clicked)


if __name__ == "__main__":
    unittest.main()
