#!/usr/bin/python3
"""Takes a screenshot of every tab, dialog and tool of setup on the reference board, in each of
its languages, for a look: the POST screen as text and with the logo, the QX page and its lists,
every tab, the windows of the hot keys and each tool of the Tool page. Two machines with fresh
NVRAM a language (the second starts with the logo on), their pictures in a folder of the
language's code under the output folder (tools/screenshot_tour.py --out /tmp/tour [ru-RU]).
Needs the firmware build."""

import argparse
import sys
import tempfile
import time
import uuid
from pathlib import Path

from PIL import ImageChops

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(ROOT / "tests" / "vm" / "board"))
import machine  # noqa: E402
import setup_screen as ui  # noqa: E402
from boot_variables import add_variables  # noqa: E402
from setup_screen import Screen  # noqa: E402

# The board keeps "PlatformLang" under a GUID of its own (its loader shadows the global variable).
BOARD_SHADOW_GUID = uuid.UUID("5C4F2B8E-31D7-4A6B-9E05-7AC138D264F9")
# The language tags of the board's string files.
LANGUAGES = ["en-US", "fr-FR", "de-DE", "es-ES", "ru-RU", "ja-JP", "ko-KR", "chs", "zh-cht"]
POINTER_AWAY = (1023, 767)
TABS = ["main", "tuning", "advanced", "monitor", "boot", "tool", "exit"]
# A window's opening animation is over after this.
OPEN_SECONDS = 2
# Keys pressed faster than this can be lost while a page is being drawn.
KEY_SECONDS = 0.8
BOOT_SECONDS = 90
ANSWER_SECONDS = 4
POST_READY = "board: handing over to POST"
# The password record's quiet-boot byte turns the boot logo on.
PASSWORD_RECORD_NAME = "OkaZubSetup"
PASSWORD_RECORD_GUID = bytes.fromhex("38fa11c8c8427945a9bb60e94eddfb34")
QUIET_BOOT_ON = bytes(80) + bytes([1])
# The POST screen is drawn a moment after the board hands over.
POST_SECONDS = 3
# The QX page's language button, and the rows of the Tool page.
QX_LANGUAGE_BUTTON = (936, 53)
PROFILE_TOOL_ROW = (100, 230)
START_SCREEN_ROW = (60, 258)
SHELL_ROW = (60, 290)
# The tab strip, without the hardware monitor's title beside it: which tab is lit shows there.
TAB_STRIP_BOX = (0, 80, 830, 102)
# Two pictures of the strip with fewer differing pixels than this show the same tab.
SAME_TAB_PIXELS = 20
# The start screen's column of buttons, and the accent of the focused one.
START_SCREEN_BUTTONS_BOX = (112, 100, 912, 580)
START_SCREEN_FOCUSED_ACCENT = 20000


class Tour:
    def __init__(self, screen, out):
        self.screen = screen
        self.out = out

    def keep(self, name):
        self.screen.vm.point(*POINTER_AWAY)
        time.sleep(OPEN_SECONDS)
        self.screen.settle().save(self.out / f"{name}.png")

    def keys(self, name, *keys):
        """The keys, then a picture; Esc afterwards puts the window away."""
        for key in keys:
            self.screen.vm.press(key)
            time.sleep(KEY_SECONDS)
        self.keep(name)
        self.screen.vm.press("esc")
        time.sleep(OPEN_SECONDS)
        self.screen.settle()

    def click(self, name, x, y):
        """A click, then a picture; the window is left open."""
        self.screen.vm.click(x, y)
        time.sleep(KEY_SECONDS)
        self.keep(name)

    def press(self, *keys):
        for key in keys:
            self.screen.vm.press(key)
            time.sleep(KEY_SECONDS)

    def post_screen(self):
        """The POST screen before any key: the small image and the start-up lines."""
        self.screen.vm.wait_for_log(POST_READY, timeout=BOOT_SECONDS)
        time.sleep(POST_SECONDS)
        self.screen.shot().save(self.out / "post-text.png")

    def run(self):
        self.post_screen()
        self.screen.open_setup("delete", pointer=POINTER_AWAY)
        self.keep("qx-page")
        self.keys("qx-boot-menu", "f8")
        self.click("qx-language-list", *QX_LANGUAGE_BUTTON)
        self.press("esc")
        self.screen.leave_qx_page(self.screen.settle())
        # A key can be lost while a page is drawn, so each step to a tab is checked on the
        # strip, and the way back goes by the strip's look, not by a count of keys.
        self.strips = {}
        for index, tab in enumerate(TABS):
            if index:
                self.step_tab("right")
            self.strips[tab] = self.tab_strip()
            self.keep(f"tab-{index + 1}-{tab}")
        # Back on Main for the windows that every tab shares.
        self.go_to_tab("main", "left")
        self.keep("main-again")
        self.keys("help-f1", "f1")
        self.keys("tree-map-f3", "f3")
        self.keys("fan-window-f6", "f6")
        self.keys("changes-f10", "f10")
        self.keys("defaults-f5", "f5")
        self.keys("previous-f2", "f2")
        self.keys("screenshot-f12", "f12")
        self.keys("leave-esc", "esc")
        self.tools()

    def tools(self):
        """Each tool of the Tool page, reached from Main by the keys (the tabs' places differ from
        language to language); the start screen comes last, since it leaves the pages."""
        self.go_to_tab("tool", "right")
        self.keep("tool-page")
        # The flash utility has the focus: its way chooser, then the drives of the first way.
        self.press("ret")
        self.keep("tool-flash-chooser")
        self.press("ret", "ret")
        self.keep("tool-flash-drives")
        self.press("down", "ret")
        self.keep("tool-flash-folder")
        # Esc goes back until the utility asks whether to leave; Yes returns to the Tool page.
        self.leave_by_question("tool-flash-leave")
        self.click("tool-profiles", *PROFILE_TOOL_ROW)
        self.leave_by_question("tool-profiles-leave")
        # The board's shell refuses to start while Secure Boot is on, and says so.
        self.choose_row(SHELL_ROW, self.screen.dialog_shown, "the shell's answer")
        self.keep("tool-shell")
        self.press("esc")
        self.screen.settle()
        # The start screen: its question, then the screen; "Enter Setup" comes back to the QX page.
        self.choose_row(START_SCREEN_ROW, self.screen.dialog_shown, "the start screen's question")
        self.keep("tool-start-screen-question")
        self.press("ret")
        self.screen.wait_for(OnStartScreen, "the start screen")
        self.keep("tool-start-screen")
        self.press("ret")
        self.keep("tool-start-screen-left")

    def tab_strip(self):
        return self.screen.settle().crop(TAB_STRIP_BOX)

    def same_tab(self, first, second):
        difference = ImageChops.difference(first, second)
        return sum(1 for pixel in difference.getdata() if max(pixel) > 0x20) < SAME_TAB_PIXELS

    def step_tab(self, key):
        """One tab on: the key again when the strip did not change (the key was lost)."""
        before = self.tab_strip()
        for _ in range(2):
            self.press(key)
            if not self.same_tab(before, self.tab_strip()):
                return
        raise AssertionError(f"{key} did not move to another tab")

    def go_to_tab(self, tab, key):
        """The key until the strip looks as it did on `tab`."""
        for _ in range(2 * len(TABS)):
            if self.same_tab(self.strips[tab], self.tab_strip()):
                return
            self.press(key)
        raise AssertionError(f"{key} did not reach the {tab} tab")

    def leave_by_question(self, name):
        """Esc until the window asks whether to leave, a picture of that, then Yes."""
        for _ in range(3):
            self.press("esc")
            if self.appears(self.screen.dialog_shown):
                break
        self.keep(name)
        self.press("ret")
        self.screen.settle()

    def choose_row(self, row, shown, what):
        """A row of the Tool page: a click focuses it or already chooses it; Enter when it only
        took the focus. Waits until `shown` holds for the screen."""
        self.screen.vm.click(*row)
        if not self.appears(shown):
            self.press("ret")
        self.screen.wait_for(shown, what)

    def appears(self, shown):
        """Whether the screen comes to satisfy `shown` within a few seconds: a window can take
        that long to answer a key on a loaded machine."""
        deadline = time.monotonic() + ANSWER_SECONDS
        while time.monotonic() < deadline:
            if shown(self.screen.shot()):
                return True
            time.sleep(0.3)
        return False


def OnStartScreen(image):
    """The start screen always has one of its buttons filled with the accent."""
    return ui.accent_pixels(image, START_SCREEN_BUTTONS_BOX) > START_SCREEN_FOCUSED_ACCENT


def TakeLogo(firmware_dir, language, scratch, out):
    """A second start with the logo on: the logo, then Tab for the start-up lines over it."""
    state = Path(scratch) / f"{language}-logo"
    machine.make_state(state)
    add_variables(state / "vars.fd", [
        ("PlatformLang", language.encode("ascii") + b"\0", BOARD_SHADOW_GUID.bytes_le),
        (PASSWORD_RECORD_NAME, QUIET_BOOT_ON, PASSWORD_RECORD_GUID)])
    folder = Path(scratch) / f"{language}-logo-screens"
    folder.mkdir()
    with machine.Machine(firmware_dir, state) as vm:
        screen = Screen(vm, folder)
        vm.wait_for_log(POST_READY, timeout=BOOT_SECONDS)
        time.sleep(POST_SECONDS)
        screen.shot().save(out / "post-logo.png")
        vm.press("tab")
        time.sleep(POST_SECONDS)
        screen.shot().save(out / "post-logo-tab.png")


def Take(firmware_dir, language, scratch, out_dir):
    state = Path(scratch) / language
    machine.make_state(state)
    add_variables(state / "vars.fd", [
        ("PlatformLang", language.encode("ascii") + b"\0", BOARD_SHADOW_GUID.bytes_le)])
    out = Path(out_dir) / language
    out.mkdir(parents=True, exist_ok=True)
    folder = Path(scratch) / f"{language}-screens"
    folder.mkdir()
    with machine.Machine(firmware_dir, state) as vm:
        Tour(Screen(vm, folder), out).run()
    TakeLogo(firmware_dir, language, scratch, out)
    print(f"screenshots: {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--firmware", default=str(ROOT / "build" / "firmware"))
    parser.add_argument("--out", default=str(ROOT / "build" / "tour"))
    parser.add_argument("languages", nargs="*", help=f"default all: {', '.join(LANGUAGES)}")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        for language in args.languages or LANGUAGES:
            Take(args.firmware, language, scratch, args.out)


if __name__ == "__main__":
    main()
