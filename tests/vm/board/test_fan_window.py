#!/usr/bin/python3
"""The fan window on the reference board: F6 on the Advanced mode opens it; by keyboard the next
profile is chosen and the curve changes; by pointer Manual shows the points, a point dragged up
leaves the applied curve behind, and Undo puts it back; Esc closes the window, and the QX page's
"ZFan Control" button opens it again.

FOYER_SCREENSHOT_DIR, when set, keeps the screenshots as fanwin-*.png for a person to look at."""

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

# The window on the 1024 x 768 layout: its title, the graph of the shown fan, the buttons.
TITLE_BOX = (130, 104, 500, 136)
GRAPH_BOX = (320, 244, 835, 510)
MANUAL_BUTTON = (711, 578)
UNDO_BUTTON = (354, 661)
# Point 2 of the board's manual curve (50 degrees at 50 %), and how far it is dragged up.
POINT_TWO = (577, 377)
DRAG_UP = 100
DRAG_STEPS = 5
# The QX page's "ZFan Control" button.
QX_FAN_BUTTON = (464, 680)
# The chassis fan's button, and the switch of its curve table above the graph.
CHASSIS_BUTTON = (197, 327)
SWITCH_BOX = (634, 197, 822, 222)
# The switch's second half (table B), the fan-off toggle and its label.
TABLE_B = (775, 212)
FAN_OFF_TOGGLE = (774, 579)
FAN_OFF_LABEL_BOX = (791, 566, 990, 592)
APPLIED_CURVE = (0xCC, 0xCC, 0xCC)
SLOW_CLICK_SECONDS = 1.5
CURVE_MOVED_SHARE = 0.001
ENOUGH_CURVE = 20


def curve_pixels(image, colour):
    return sum(1 for pixel in image.crop(GRAPH_BOX).getdata() if pixel[:3] == colour)


class FanWindow(unittest.TestCase):
    def keep(self, image, name):
        if SCREENSHOT_DIR:
            Path(SCREENSHOT_DIR).mkdir(parents=True, exist_ok=True)
            image.save(Path(SCREENSHOT_DIR) / f"fanwin-{name}.png")

    def slow_click(self, screen, vm, x, y):
        # The QX page's passes are long under emulation: the press and the release each last
        # longer than one of them.
        vm.point(x, y)
        time.sleep(SLOW_CLICK_SECONDS)
        vm.point(x, y, buttons=("left",))
        time.sleep(SLOW_CLICK_SECONDS)
        vm.point(x, y)
        time.sleep(SLOW_CLICK_SECONDS)
        vm.point(*ui.POINTER_REST)
        return screen.settle()

    def window_shown(self, image):
        return ui.accent_pixels(image, TITLE_BOX) > ui.ENOUGH_ACCENT

    def test_by_keyboard_and_pointer(self):
        with ui.started_machine(FIRMWARE_DIR, "fan_window") as (screen, vm):
            self.walk(screen, vm)

    def walk(self, screen, vm):
        advanced = screen.enter_setup()
        self.assertFalse(self.window_shown(advanced))
        opened = screen.press("f6")
        self.assertTrue(self.window_shown(opened), "F6 showed no fan window")
        self.keep(opened, "open")

        # The focus is on the fan's profile; Right and Enter choose the next one.
        silent = screen.press("right", "ret")
        self.assertGreater(ui.differing_share(opened.crop(GRAPH_BOX), silent.crop(GRAPH_BOX)),
                           CURVE_MOVED_SHARE, "the next profile drew no other curve")

        manual = screen.click(*MANUAL_BUTTON)
        self.keep(manual, "manual")
        self.assertLess(curve_pixels(manual, APPLIED_CURVE), ENOUGH_CURVE,
                        "the points stand on the applied curve")
        x, y = POINT_TWO
        vm.point(x, y)
        time.sleep(0.3)
        vm.point(x, y, buttons=("left",))
        time.sleep(0.5)
        for step in range(1, DRAG_STEPS + 1):
            vm.point(x, y - DRAG_UP * step // DRAG_STEPS, buttons=("left",))
            time.sleep(0.4)
        dragged = screen.settle()
        self.keep(dragged, "drag")
        vm.point(x, y - DRAG_UP)
        time.sleep(0.5)
        vm.point(*ui.POINTER_REST)
        released = screen.settle()
        self.assertGreater(curve_pixels(released, APPLIED_CURVE), ENOUGH_CURVE,
                           "the dragged curve left the applied one")

        undone = screen.click(*UNDO_BUTTON)
        self.assertLess(curve_pixels(undone, APPLIED_CURVE), ENOUGH_CURVE,
                        "Undo left the points where they were dragged")

        closed = screen.press("esc")
        self.assertFalse(self.window_shown(closed), "Esc left the window open")
        qx = screen.press("f7")
        self.keep(qx, "qx-page")
        # On the QX page's button the pointer brings up what the button is for.
        vm.point(*QX_FAN_BUTTON)
        hover = screen.settle()
        self.keep(hover, "qx-hover")
        x, y = QX_FAN_BUTTON
        self.assertGreater(ui.bright_pixels(hover, (x, y + 32, x + 110, y + 52)), 200,
                           "no tooltip below the pointer")
        again = self.slow_click(screen, vm, *QX_FAN_BUTTON)
        self.assertTrue(self.window_shown(again), "the QX page's button showed no fan window")
        self.keep(again, "from-qx")
        self.assertFalse(ui.bright_pixels(again, SWITCH_BOX) > 0, "the CPU fan has no table switch")
        chassis = screen.click(*CHASSIS_BUTTON)
        self.keep(chassis, "chassis")
        self.assertGreater(ui.text_pixels(chassis, SWITCH_BOX), 0, "the chassis fan's switch")
        self.assertEqual(ui.text_pixels(chassis, FAN_OFF_LABEL_BOX), 0, "table A has no fan off")
        screen.click(*MANUAL_BUTTON)
        table_b = screen.click(*TABLE_B)
        self.assertGreater(ui.text_pixels(table_b, FAN_OFF_LABEL_BOX), 0, "table B's fan off")
        fan_off = screen.click(*FAN_OFF_TOGGLE)
        self.keep(fan_off, "chassis-fan-off")
        # Only the curve's line moves: a small share of the graph.
        self.assertGreater(ui.differing_share(table_b.crop(GRAPH_BOX), fan_off.crop(GRAPH_BOX)),
                           CURVE_MOVED_SHARE, "the curve did not drop to the bottom below point 1")


if __name__ == "__main__":
    unittest.main()
