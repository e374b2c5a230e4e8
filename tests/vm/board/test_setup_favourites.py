#!/usr/bin/python3
"""The favourites on the reference board: F3 on the setup pages opens the tree map of the setup
pages; Enter on a control's line adds it to the favourites beside the tree; the pointer changes
the tree's page and adds a line with a click at its end; the QuickPicks tab then lists the favourites as rows whose values change like
those of any page."""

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

# The tree map: its heading, its page buttons, its tree and the favourites' panel.
MAP_HEADING_BOX = (40, 30, 300, 62)
TUNING_PAGE_BUTTON = (136, 143)
# The right end of the Tuning page's seventh line, which a click adds to the favourites.
SEVENTH_LINE_END = (552, 286)
HOVER_SECONDS = 1
TREE_BOX = (240, 88, 576, 568)
FAVOURITES_BOX = (608, 88, 976, 616)
# The QuickPicks tab, and on its page the first favourite's value.
QUICKPICKS_TAB = (80, ui.TAB_Y)
FAVOURITE_VALUE_BOX = (436, 220, 800, 240)
FAVOURITE_VALUE_POINT = (618, 230)
FAVOURITE_SECOND_CHOICE = (478, 278)
TAB_TRIES = 3


class SetupFavourites(unittest.TestCase):
    def test_f3_adds_a_control_that_the_favourites_tab_lets_change(self):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, _):
            self.walk(screen)

    def walk(self, screen):
        pages = screen.enter_setup()
        tree_map = screen.press("f3")
        self.assertGreater(ui.accent_pixels(tree_map, MAP_HEADING_BOX), ui.ENOUGH_ACCENT,
                           "F3 showed no tree map")
        before = ui.text_pixels(tree_map, FAVOURITES_BOX)
        # The first line has the focus: two down, Enter adds that control as a line of its own.
        added = screen.press("down", "down", "ret")
        self.assertGreater(ui.text_pixels(added, FAVOURITES_BOX), before,
                           "Enter added no favourite")
        tuning = screen.click(*TUNING_PAGE_BUTTON)
        self.assertFalse(ui.looks_same(added.crop(TREE_BOX), tuning.crop(TREE_BOX)),
                         "the page button showed no other page's controls")
        # The pointer comes to the line before it clicks, as a hand would.
        screen.vm.point(*SEVENTH_LINE_END)
        time.sleep(HOVER_SECONDS)
        clicked = screen.click(*SEVENTH_LINE_END)
        self.assertGreater(ui.text_pixels(clicked, FAVOURITES_BOX),
                           ui.text_pixels(tuning, FAVOURITES_BOX),
                           "the click at the line's end added no favourite")

        back = screen.press("esc")
        self.assertGreater(ui.text_pixels(back, ui.VERSION_LINE_BOX), ui.VERSION_LINE_MINIMUM,
                           "Esc did not go back to the pages")
        # A loaded machine can lose a click: the tab again until its page shows.
        for _ in range(TAB_TRIES):
            favourites = screen.click(*QUICKPICKS_TAB)
            time.sleep(1)
            if not ui.looks_same(favourites.crop(ui.PAGE_TITLE_BOX),
                                 pages.crop(ui.PAGE_TITLE_BOX)):
                break
        self.assertFalse(ui.looks_same(favourites.crop(ui.PAGE_TITLE_BOX),
                                       pages.crop(ui.PAGE_TITLE_BOX)),
                         "the QuickPicks tab showed no other page")
        value = screen.click(*FAVOURITE_VALUE_POINT).crop(FAVOURITE_VALUE_BOX)
        changed = screen.click(*FAVOURITE_SECOND_CHOICE).crop(FAVOURITE_VALUE_BOX)
        self.assertFalse(ui.looks_same(value, changed), "the favourite's value did not change")


if __name__ == "__main__":
    unittest.main()
