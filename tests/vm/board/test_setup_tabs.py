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
TAB_SETTLE_SECONDS = 5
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
TEXT_MINIMUM = 0x60
# Text columns further apart than this are two words.
WORD_GAP = 3
PAGE_TITLE_BOX = (PAGE_LEFT, 108, PAGE_RIGHT, 136)
PAGE_BODY_BOX = (PAGE_LEFT, 140, PAGE_RIGHT, 570)
# A page with rows has at least a subtitle and one row of text.
BODY_TEXT_MINIMUM = 400
# The version line at the foot of the Advanced mode's frame.
VERSION_LINE_BOX = (360, 740, 664, 756)
VERSION_LINE_MINIMUM = 100
# Where the pointer rests while a screenshot is taken: clear of the tabs and the page.
POINTER_REST = (1000, 740)


def is_accent(pixel):
    red, green, blue = pixel[:3]
    return red < 0x60 and green >= 0xC0 and blue >= 0xD0


def is_text(pixel):
    return max(pixel[:3]) >= TEXT_MINIMUM


def count_pixels(image, box, test):
    return sum(1 for pixel in image.crop(box).getdata() if test(pixel))


def word_starts(image):
    """The first column of each word in the tab bar: a title of two words gives two."""
    pixels = image.load()
    columns = [x for x in range(PAGE_LEFT, PAGE_RIGHT)
               if any(is_text(pixels[x, y]) for y in TAB_ROWS)]
    return [x for i, x in enumerate(columns) if i == 0 or x - columns[i - 1] > WORD_GAP]


def page_title(image):
    """The accent-coloured page title as a pattern of pixels, to tell one page from another."""
    return bytes(is_accent(pixel) for pixel in image.crop(PAGE_TITLE_BOX).getdata())


def shows_setup(image):
    width, height = image.size
    panels = count_pixels(image, (0, 0, width, height), lambda p: min(p[:3]) >= PANEL_MINIMUM)
    return count_pixels(image, (0, 0, width, height), is_accent) > 0 and \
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


def shows_advanced_mode(image):
    """The Advanced mode's frame ends in the version line, which the QX page has not."""
    return count_pixels(image, VERSION_LINE_BOX, is_text) > VERSION_LINE_MINIMUM


def enter_advanced_mode(vm, shot):
    """The board opens setup on the QX page; F7 leaves it for the Advanced mode's tabs."""
    deadline = time.monotonic() + SETUP_SECONDS
    while True:
        image = Image.open(vm.screenshot(shot)).convert("RGB")
        if shows_advanced_mode(image):
            return
        if time.monotonic() > deadline:
            raise machine.MachineError("the Advanced mode did not show:\n" + vm.log_text()[-2000:])
        vm.press("f7")
        time.sleep(KEY_REPEAT_SECONDS)


def open_tab(vm, x, shot):
    """Clicks the tab bar at column x and gives the screen once a page slide is over."""
    vm.click(x + 2, TAB_ROWS[len(TAB_ROWS) // 2])
    vm.point(*POINTER_REST)
    time.sleep(TAB_SETTLE_SECONDS)
    return Image.open(vm.screenshot(shot)).convert("RGB")


def walk_tabs(language):
    """The pages that clicks on the tab bar's words opened, in order, each once: (title pattern,
    accent title pixels, body text pixels); and the board's trace."""
    pages = []
    with tempfile.TemporaryDirectory() as state:
        machine.make_state(state)
        boot_variables.add_variables(Path(state) / "vars.fd", [
            ("PlatformLang", language.encode() + b"\0", BOARD_LANGUAGE_GUID)])
        with machine.Machine(FIRMWARE_DIR, state) as vm:
            vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
            shot = Path(state) / "screen.png"
            enter_setup(vm, shot)
            enter_advanced_mode(vm, shot)
            starts = word_starts(Image.open(vm.screenshot(shot)).convert("RGB"))
            for x in starts:
                image = open_tab(vm, x, shot)
                title = page_title(image)
                if pages and pages[-1][0] == title:
                    # The second word of the same title, or a click that a busy machine lost:
                    # one more click tells them apart.
                    image = open_tab(vm, x, shot)
                    title = page_title(image)
                if pages and pages[-1][0] == title:
                    continue
                if SCREENSHOT_DIR:
                    image.save(Path(SCREENSHOT_DIR) / f"{language}-{len(pages) + 1}.png")
                pages.append((title, title.count(1), count_pixels(image, PAGE_BODY_BOX, is_text)))
            log = vm.log_text()
    return pages, log


class SetupTabs(unittest.TestCase):
    def test_eight_tabs_with_content_and_every_picture_in_every_language(self):
        with ThreadPoolExecutor(max_workers=PARALLEL_MACHINES) as pool:
            walks = dict(zip(LANGUAGES, pool.map(walk_tabs, LANGUAGES)))
        english_titles = [title for title, _, _ in walks["en-US"][0]]
        for language, (pages, log) in walks.items():
            with self.subTest(language=language):
                titles = [title for title, _, _ in pages]
                self.assertEqual(len(titles), TAB_COUNT)
                self.assertEqual(len(set(titles)), TAB_COUNT, "each tab opens a page of its own")
                if language != "en-US":
                    # Translated titles have shapes of their own.
                    self.assertNotEqual(titles, english_titles)
                for index, (_, title_pixels, body) in enumerate(pages):
                    self.assertGreater(title_pixels, 0, f"tab {index + 1} has no title")
                    self.assertGreater(body, BODY_TEXT_MINIMUM, f"tab {index + 1} is empty")
                missing = [line for line in log.splitlines() if "is missing" in line]
                self.assertEqual(missing, [])


if __name__ == "__main__":
    unittest.main()
