#!/usr/bin/python3
"""The reference board's setup in each of its nine languages: the language stored in NVRAM is the
one setup opens in; the tab bar holds eight tabs, each of which a click opens, with a title and
rows of its own; and no window asks the board for a picture it does not have.

FOYER_SCREENSHOT_DIR, when set, keeps each tab's screenshot as LANGUAGE-N.png for a person to
look at."""

import os
import sys
import tempfile
import time
import unittest
import uuid
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import boot_variables  # noqa: E402
import machine  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
SCREENSHOT_DIR = os.environ.get("FOYER_SCREENSHOT_DIR")
BOOT_SECONDS = 120
SETUP_SECONDS = 60
KEY_REPEAT_SECONDS = 8
TAB_SECONDS = 10
LANGUAGES = ("en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR")
TAB_COUNT = 8
# Machines at once: each runs on emulated processors.
PARALLEL_MACHINES = 3

# The board keeps "PlatformLang" under its own GUID, since the platform resets its own at each start.
BOARD_LANGUAGE_GUID = uuid.UUID("5C4F2B8E-31D7-4A6B-9E05-7AC138D264F9").bytes_le

ACCENT = (0x1C, 0xEC, 0xFE)
PANEL_MINIMUM = 0x10
# The tab bar's text line, and the part of the screen left of the hardware monitor.
TAB_ROWS = range(82, 100)
PAGE_LEFT, PAGE_RIGHT = 16, 830
# The chosen tab is written in white, the others in grey.
CHOSEN_MINIMUM = 0xE8
TEXT_MINIMUM = 0x60
# Columns of a chosen title closer than this belong to the same title (the space between words).
WORD_GAP = 10
PAGE_TITLE_BOX = (PAGE_LEFT, 108, PAGE_RIGHT, 136)
PAGE_BODY_BOX = (PAGE_LEFT, 140, PAGE_RIGHT, 570)
# A page with rows has at least a subtitle and one row of text.
BODY_TEXT_MINIMUM = 400
# Where the pointer rests while a screenshot is taken: clear of the tabs and the page.
POINTER_REST = (1000, 740)


def tab_columns(image, minimum):
    pixels = image.load()
    return [x for x in range(PAGE_LEFT, PAGE_RIGHT)
            if any(min(pixels[x, y][:3]) >= minimum for y in TAB_ROWS)]


def chosen_tab(image):
    """The first and last column of the white title in the tab bar, or None."""
    columns = tab_columns(image, CHOSEN_MINIMUM)
    if not columns:
        return None
    start = end = columns[0]
    for x in columns[1:]:
        if x - end > WORD_GAP:
            break
        end = x
    return start, end


def count_pixels(image, box, test):
    return sum(1 for pixel in image.crop(box).getdata() if test(pixel[:3]))


def is_text(pixel):
    return min(pixel) >= TEXT_MINIMUM


def shows_setup(image):
    width, height = image.size
    panels = count_pixels(image, (0, 0, width, height), lambda p: min(p) >= PANEL_MINIMUM)
    return count_pixels(image, (0, 0, width, height), lambda p: p == ACCENT) > 0 and \
        panels > width * height // 3


def enter_setup(vm, shot):
    deadline = time.monotonic() + SETUP_SECONDS
    next_press = 0
    while True:
        # The key again until setup shows: in setup itself F2 would ask a question.
        if time.monotonic() >= next_press:
            vm.press("f2")
            next_press = time.monotonic() + KEY_REPEAT_SECONDS
        image = Image.open(vm.screenshot(shot)).convert("RGB")
        if shows_setup(image):
            # The tab bar is drawn with the first page.
            time.sleep(2)
            return
        if time.monotonic() > deadline:
            raise machine.MachineError("setup did not show:\n" + vm.log_text()[-2000:])
        time.sleep(0.5)


def open_tab(vm, x, shot):
    """Clicks the tab bar at column x; the screenshot once a title at x is the chosen one."""
    vm.click(x, TAB_ROWS[len(TAB_ROWS) // 2])
    vm.point(*POINTER_REST)
    deadline = time.monotonic() + TAB_SECONDS
    while True:
        time.sleep(0.5)
        image = Image.open(vm.screenshot(shot)).convert("RGB")
        chosen = chosen_tab(image)
        if chosen is not None and chosen[0] <= x <= chosen[1]:
            # Let a page slide finish before the page is judged.
            time.sleep(1)
            return Image.open(vm.screenshot(shot)).convert("RGB"), chosen
        if time.monotonic() > deadline:
            return image, chosen


def walk_tabs(language):
    """Each tab as a click opened it: (chosen columns, title pixels, body text pixels), and the
    board's trace."""
    tabs = []
    with tempfile.TemporaryDirectory() as state:
        machine.make_state(state)
        boot_variables.add_variables(Path(state) / "vars.fd", [
            ("PlatformLang", language.encode() + b"\0", BOARD_LANGUAGE_GUID)])
        with machine.Machine(FIRMWARE_DIR, state) as vm:
            vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
            shot = Path(state) / "screen.png"
            enter_setup(vm, shot)
            bar = tab_columns(Image.open(vm.screenshot(shot)).convert("RGB"), TEXT_MINIMUM)
            x = bar[0] + 1
            for index in range(TAB_COUNT):
                image, chosen = open_tab(vm, x, shot)
                if SCREENSHOT_DIR:
                    image.save(Path(SCREENSHOT_DIR) / f"{language}-{index + 1}.png")
                tabs.append((chosen,
                             count_pixels(image, PAGE_TITLE_BOX, lambda p: p == ACCENT),
                             count_pixels(image, PAGE_BODY_BOX, is_text)))
                if chosen is None:
                    break
                # The next title begins at the first text after this one.
                later = [column for column in tab_columns(image, TEXT_MINIMUM)
                         if column > chosen[1] + 1]
                if not later:
                    break
                x = later[0] + 1
            log = vm.log_text()
    return tabs, log


class SetupTabs(unittest.TestCase):
    def test_eight_tabs_with_content_and_every_picture_in_every_language(self):
        with ThreadPoolExecutor(max_workers=PARALLEL_MACHINES) as pool:
            walks = dict(zip(LANGUAGES, pool.map(walk_tabs, LANGUAGES)))
        english_bar = [chosen for chosen, _, _ in walks["en-US"][0]]
        for language, (tabs, log) in walks.items():
            with self.subTest(language=language):
                if language != "en-US":
                    # Translated titles have widths of their own.
                    self.assertNotEqual([chosen for chosen, _, _ in tabs], english_bar)
                self.assertEqual(len(tabs), TAB_COUNT, tabs)
                starts = [chosen[0] for chosen, _, _ in tabs if chosen is not None]
                self.assertEqual(starts, sorted(set(starts)), "each click opened the next tab")
                for index, (chosen, title, body) in enumerate(tabs):
                    self.assertIsNotNone(chosen, f"tab {index + 1} did not open")
                    self.assertGreater(title, 0, f"tab {index + 1} has no title")
                    self.assertGreater(body, BODY_TEXT_MINIMUM, f"tab {index + 1} is empty")
                missing = [line for line in log.splitlines() if "is missing" in line]
                self.assertEqual(missing, [])


if __name__ == "__main__":
    unittest.main()
