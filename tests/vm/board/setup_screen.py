"""What the VM tests of setup need to find their way on the Advanced mode's screen: entering setup
from POST, waiting for the screen to show something, and comparing parts of it. The positions are
those of the 1024 x 768 layout."""

import contextlib
import os
import shutil
import tempfile
import time
from pathlib import Path

from PIL import Image, ImageChops

BOOT_SECONDS = 90
SETUP_SECONDS = 40
SCREEN_SECONDS = 10
KEY_REPEAT_SECONDS = 4
POST_READY = "board: handing over to POST"
ACCENT = (0x1C, 0xEC, 0xFE)
# The frame's panels are lighter than the POST screen's black.
PANEL_MINIMUM = 0x10
# Whatever is drawn in the accent colour there stands for a title.
ENOUGH_ACCENT = 40

# The tab strip's tabs, left to right.
TAB_Y = 90
TAB_X = {"Main": 138, "Tuning": 183, "Advanced": 244, "Monitor": 310, "Boot": 358, "Tool": 394,
         "Exit": 427}
# A page's title, and the first and second rows' value boxes.
PAGE_TITLE_BOX = (20, 110, 300, 135)
FIRST_VALUE_BOX = (436, 189, 800, 209)
FIRST_VALUE_POINT = (618, 199)
# A one-of's open list: its lines, from the first.
DROPDOWN_FIRST_LINE = (478, 228)
DROPDOWN_LINE_HEIGHT = 19
# The dialogs: the title in the band, the change list's first line and the buttons.
DIALOG_TITLE_BOX = (220, 238, 520, 268)
CHANGE_LINE_BOX = (262, 317, 752, 336)
SUMMARY_OK = (562, 611)
# The Exit page's row that shows the change list.
CHANGE_SUMMARY_ROW = (80, 418)
# The Tuning page's reset button, its last row, once the page is scrolled to its end.
RESET_BUTTON_ROW = (103, 556)
# Where the pointer rests while the screen is compared: on the empty top bar.
POINTER_REST = (1010, 10)
# The QX page's clock: white text there means the page is up.
QX_CLOCK_BOX = (18, 38, 188, 74)
QX_CLOCK_TEXT = 60
# The QX page keeps moving (its corners pulse): a key's answer is a screenshot this much later.
QX_ANSWER_SECONDS = 4
# The version line at the foot of the Advanced mode's frame.
VERSION_LINE_BOX = (360, 740, 664, 756)
VERSION_LINE_MINIMUM = 100
# Parts of the screen "look the same" when fewer pixels than this share differ.
SAME_SHARE = 0.01


def accent_pixels(image, box=None):
    part = image.crop(box) if box else image
    return sum(1 for pixel in part.getdata() if pixel[:3] == ACCENT)


def panel_pixels(image):
    return sum(1 for pixel in image.getdata() if min(pixel[:3]) >= PANEL_MINIMUM)


def bright_pixels(image, box):
    return sum(1 for pixel in image.crop(box).getdata() if min(pixel[:3]) >= 0xC0)


def text_pixels(image, box):
    return sum(1 for pixel in image.crop(box).getdata() if max(pixel[:3]) >= 0x60)


def differing_share(first, second):
    difference = ImageChops.difference(first.convert("RGB"), second.convert("RGB"))
    changed = sum(1 for pixel in difference.getdata() if max(pixel) > 0x20)
    return changed / (first.width * first.height)


def looks_same(first, second):
    return differing_share(first, second) < SAME_SHARE


class Screen:
    """The screen of one machine, read through screenshots in a folder of its own."""

    def __init__(self, vm, folder):
        self.vm = vm
        self.folder = Path(folder)
        self.count = 0

    def shot(self):
        self.count += 1
        path = self.vm.screenshot(self.folder / f"screen-{self.count:03}.png")
        return Image.open(path).convert("RGB")

    def wait_for(self, condition, what, seconds=SCREEN_SECONDS):
        """The first screenshot for which condition(image) holds."""
        deadline = time.monotonic() + seconds
        while True:
            image = self.shot()
            if condition(image):
                return image
            if time.monotonic() > deadline:
                raise AssertionError(f"the screen did not show {what} (see {self.folder})\n" +
                                     self.vm.log_text()[-1500:])
            time.sleep(0.3)

    def settle(self, seconds=SCREEN_SECONDS):
        """Waits until two screenshots in a row look the same: an animation or a redraw is over."""
        previous = self.shot()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.4)
            image = self.shot()
            if differing_share(previous, image) == 0:
                return image
            previous = image
        return previous

    def dialog_shown(self, image):
        return accent_pixels(image, DIALOG_TITLE_BOX) > ENOUGH_ACCENT

    def press_at_start_until(self, key, start, shown, what):
        """`key` at the machine's start number `start` (1 the first), again every few seconds,
        until a screenshot satisfies `shown`; that screenshot."""
        deadline = time.monotonic() + BOOT_SECONDS
        while self.starts() < start:
            if time.monotonic() > deadline:
                raise AssertionError("POST did not start:\n" + self.vm.log_text()[-1500:])
            time.sleep(0.2)
        deadline = time.monotonic() + SETUP_SECONDS
        next_press = 0
        while True:
            if time.monotonic() >= next_press:
                self.vm.press(key)
                next_press = time.monotonic() + KEY_REPEAT_SECONDS
            image = self.shot()
            if shown(image):
                return image
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} did not show:\n" + self.vm.log_text()[-1500:])
            time.sleep(0.5)

    def open_setup(self, key="f2", start=1, pointer=POINTER_REST):
        """`key` at the machine's start number `start` until setup shows; the pointer is then put
        at `pointer` and the screen left to settle."""
        self.press_at_start_until(
            key, start,
            lambda image: (accent_pixels(image) > 0
                           and panel_pixels(image) > image.width * image.height // 3),
            "setup")
        self.vm.point(*pointer)
        return self.settle()

    def open_qx_page(self, start=1):
        """F2 at the machine's start number `start` until the QX page, where the board opens
        setup, shows its clock; the pointer is then put to rest."""
        self.press_at_start_until(
            "f2", start,
            lambda image: (accent_pixels(image) > 0
                           and text_pixels(image, QX_CLOCK_BOX) > QX_CLOCK_TEXT),
            "the QX page")
        self.vm.point(*POINTER_REST)
        time.sleep(2)
        return self.shot()

    def enter_setup(self, start=1):
        """F2 at the machine's start number `start` (1 the first) until the Advanced mode shows;
        a question that a late F2 opened in setup itself is put away."""
        image = self.open_setup("f2", start)
        if self.dialog_shown(image):
            self.vm.press("esc")
            image = self.wait_for(lambda shown: not self.dialog_shown(shown), "setup's pages")
        return self.leave_qx_page(image)

    def leave_qx_page(self, image):
        """The board opens setup on the QX page; F7 leaves it for the Advanced mode, whose frame
        ends in the version line that the QX page has not."""
        deadline = time.monotonic() + SETUP_SECONDS
        while text_pixels(image, VERSION_LINE_BOX) <= VERSION_LINE_MINIMUM:
            if time.monotonic() > deadline:
                raise AssertionError("the Advanced mode did not show:\n" +
                                     self.vm.log_text()[-1500:])
            self.vm.press("f7")
            time.sleep(KEY_REPEAT_SECONDS)
            image = self.settle()
        return image

    def starts(self):
        """How often POST has started since the machine did."""
        return self.vm.log_text().count(POST_READY)

    def wait_for_reset(self, starts_before):
        deadline = time.monotonic() + BOOT_SECONDS
        while self.starts() <= starts_before:
            if self.vm.process.poll() is not None:
                raise AssertionError("QEMU ended instead of resetting")
            if time.monotonic() > deadline:
                raise AssertionError("the machine did not reset:\n" + self.vm.log_text()[-1500:])
            time.sleep(0.3)

    def press(self, *keys):
        for key in keys:
            self.vm.press(key)
            time.sleep(0.5)
        return self.settle()

    def click(self, x, y):
        self.vm.click(x, y)
        time.sleep(0.3)
        self.vm.point(*POINTER_REST)
        return self.settle()


@contextlib.contextmanager
def started_machine(firmware_dir, name, make_state=None, **machine_args):
    """A machine started on a new state folder, with the pointer at rest: yields its screen and the
    machine. `make_state` fills the folder (the machine's own by default) and returns the machine's
    extra arguments, if any. FOYER_VM_STATE keeps the folder, as `name`, and with it every
    screenshot, for a look."""
    import machine  # the tests put the machine's folder on the path before this one

    kept = os.environ.get("FOYER_VM_STATE")
    with tempfile.TemporaryDirectory() as scratch:
        state = Path(kept) / name if kept else Path(scratch)
        shutil.rmtree(state, ignore_errors=True)
        if make_state is None:
            machine.make_state(state)
        else:
            machine_args["extra_args"] = make_state(state)
        with machine.Machine(firmware_dir, state, **machine_args) as vm:
            vm.point(*POINTER_REST)
            yield Screen(vm, state), vm
