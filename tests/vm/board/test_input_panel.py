#!/usr/bin/python3
"""The board's on-screen keyboard, which a click on a value box opens: its own Enter ends the edit
and takes it off the screen, it stays off a dialog without a cursor, and it does not come back
with the next field that is reached by keyboard.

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

# The keyboard stands centred above the foot of the 1024 x 768 screen; its keys are this colour.
KEYBOARD_BOX = (228, 528, 796, 720)
KEY_COLOUR = (0x1B, 0x2A, 0x44)
ENOUGH_KEYS = 2000
# The digits layout's own Enter key.
ENTER_KEY = (511, 695)
# The Tuning page's base clock, its second row: the value box.
BASE_CLOCK_VALUE = (618, 231)


def keyboard_shown(image):
    part = image.crop(KEYBOARD_BOX)
    return sum(1 for pixel in part.getdata() if pixel[:3] == KEY_COLOUR) > ENOUGH_KEYS


class InputPanel(unittest.TestCase):
    def test_the_keyboard_leaves_with_the_edit_and_stays_off_dialogs(self):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, vm):
            screen.enter_setup()
            screen.press("right")
            self.assertTrue(keyboard_shown(screen.click(*BASE_CLOCK_VALUE)),
                            "a click on a value box showed no keyboard")
            self.assertFalse(keyboard_shown(screen.click(*ENTER_KEY)),
                             "the keyboard stayed after its Enter ended the edit")

            self.assertTrue(keyboard_shown(screen.click(*BASE_CLOCK_VALUE)))
            question = screen.press("f10")
            self.assertTrue(screen.dialog_shown(question), "F10 asked nothing")
            self.assertFalse(keyboard_shown(question), "the keyboard covers the question")
            screen.press("esc")
            self.assertFalse(keyboard_shown(screen.press("down")),
                             "the keyboard followed into the next field")
            self.assertFalse(keyboard_shown(screen.press("down")))


if __name__ == "__main__":
    unittest.main()
