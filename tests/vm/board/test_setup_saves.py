#!/usr/bin/python3
"""A setting changed in setup, saved through the change list, is there after the reset: once by
keyboard alone, once by pointer alone (setup itself is entered with F2 at POST, the one way in).
The Tuning page's reset button puts its settings back to their standard defaults."""

import os
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))


class SetupSaves(unittest.TestCase):
    def run_machine(self, walk):
        # FOYER_VM_STATE keeps the machine's folder, and with it every screenshot, for a look.
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, _):
            walk(screen)

    def assert_change_listed(self, image):
        self.assertTrue(image and ui.bright_pixels(image, ui.CHANGE_LINE_BOX) > 0,
                        "the change list shows no line")

    def test_by_keyboard(self):
        def walk(screen):
            main = screen.enter_setup().crop(ui.PAGE_TITLE_BOX)
            # Right in the page moves to the next tab: from Main to Tuning, first row focused.
            tuning = screen.press("right")
            self.assertFalse(ui.looks_same(main, tuning.crop(ui.PAGE_TITLE_BOX)),
                             "Right showed no other page")
            before = tuning.crop(ui.FIRST_VALUE_BOX)
            screen.press("ret")
            changed = screen.press("down", "ret").crop(ui.FIRST_VALUE_BOX)
            self.assertFalse(ui.looks_same(before, changed), "the choice did not change")

            summary = screen.press("f10")
            self.assertTrue(screen.dialog_shown(summary), "F10 showed no change list")
            self.assert_change_listed(summary)
            starts = screen.starts()
            screen.press("ret")
            screen.wait_for_reset(starts)

            screen.enter_setup(starts + 1)
            again = screen.press("right")
            self.assertTrue(ui.looks_same(again.crop(ui.PAGE_TITLE_BOX),
                                          tuning.crop(ui.PAGE_TITLE_BOX)))
            self.assertTrue(ui.looks_same(again.crop(ui.FIRST_VALUE_BOX), changed),
                            "the change was not kept")

        self.run_machine(walk)

    def test_by_pointer(self):
        def walk(screen):
            main = screen.enter_setup().crop(ui.PAGE_TITLE_BOX)
            tuning = screen.click(ui.TAB_X["Tuning"], ui.TAB_Y).crop(ui.PAGE_TITLE_BOX)
            self.assertFalse(ui.looks_same(main, tuning), "the Tuning tab showed no other page")
            before = screen.click(*ui.FIRST_VALUE_POINT).crop(ui.FIRST_VALUE_BOX)
            x, y = ui.DROPDOWN_FIRST_LINE
            changed = screen.click(x, y + ui.DROPDOWN_LINE_HEIGHT).crop(ui.FIRST_VALUE_BOX)
            self.assertFalse(ui.looks_same(before, changed), "the choice did not change")

            screen.click(ui.TAB_X["Exit"], ui.TAB_Y)
            summary = screen.click(*ui.CHANGE_SUMMARY_ROW)
            self.assertTrue(screen.dialog_shown(summary), "Change Summary showed no change list")
            self.assert_change_listed(summary)
            starts = screen.starts()
            screen.click(*ui.SUMMARY_OK)
            screen.wait_for_reset(starts)

            screen.enter_setup(starts + 1)
            screen.click(ui.TAB_X["Tuning"], ui.TAB_Y)
            kept = screen.click(*ui.FIRST_VALUE_POINT)
            # The click opened the list again; its first box is the value itself.
            self.assertTrue(ui.looks_same(kept.crop(ui.FIRST_VALUE_BOX), changed),
                            "the change was not kept")

        self.run_machine(walk)

    def test_the_reset_button_loads_the_standard_defaults(self):
        def walk(screen):
            screen.enter_setup()
            standard = screen.press("right").crop(ui.FIRST_VALUE_BOX)
            screen.press("ret")
            changed = screen.press("down", "ret").crop(ui.FIRST_VALUE_BOX)
            self.assertFalse(ui.looks_same(standard, changed), "the choice did not change")
            # By keyboard: End reaches the button at the page's foot.
            screen.press("end", "ret")
            again = screen.press("home").crop(ui.FIRST_VALUE_BOX)
            self.assertTrue(ui.looks_same(again, standard), "Enter on the button reset nothing")
            # By pointer, once the choice is changed again.
            screen.click(*ui.FIRST_VALUE_POINT)
            x, y = ui.DROPDOWN_FIRST_LINE
            screen.click(x, y + ui.DROPDOWN_LINE_HEIGHT)
            screen.press("end")
            screen.click(*ui.RESET_BUTTON_ROW)
            again = screen.press("home").crop(ui.FIRST_VALUE_BOX)
            self.assertTrue(ui.looks_same(again, standard), "a click on the button reset nothing")

        self.run_machine(walk)


if __name__ == "__main__":
    unittest.main()
