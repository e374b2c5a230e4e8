#!/usr/bin/python3
"""The board's input and display drivers in the virtual machine: each protocol is installed
before the product runs; the tablet moved by the host reaches the pointer device as a screen
position with its button and wheel events; keys typed on the keyboard are read through the
key-code protocol at TPL_CALLBACK."""

import os
import re
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
EVENT_SECONDS = 10
INPUT_PROBE = ["-append", "board-input-probe"]


def pointer_lines(log):
    return re.findall(r"board: pointer at (-?\d+),(-?\d+) event (\d+) wheel (-?\d+)", log)


class BoardDevices(unittest.TestCase):
    def test_each_device_protocol_is_installed_before_the_product(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                log = vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
        board = log[:log.index("board: the product is loaded")]
        self.assertIn("board: console-control protocol installed", board)
        self.assertRegex(board, r"board: key-code protocol on the console input and output "
                                r"handles, \d+ keys watched")
        self.assertIn("board: EDID on the display: 128 bytes, sum 0, preferred mode 1024x768",
                      board)
        self.assertIn("board: pointer: USB tablet on endpoint 0x81, reports of", board)
        self.assertRegex(board, r"endpoint 0x81, .* transfer 0x0\n")
        self.assertIn("board: pointer device protocol installed", board)
        # The Chinese, Japanese and Korean characters of the text screens take two cells.
        self.assertRegex(board, r"board: font: \d+ wide glyphs added\n"
                                r"board: font: U\+[0-9A-F]{4} is 16 pixels wide")
        self.assertIn("board: on-screen keyboard installed: 0x0", board)
        self.assertRegex(board, r"board: images: \d+ images served: 0x0\n")
        # The machine's memory size comes from its SMBIOS table.
        self.assertRegex(board, r"board: sensors: CPU \d+ MHz \(\d+ x [\d.]+ MHz\), "
                                r"memory 512 MB at \d+ MHz: 0x0\n")

    def test_the_fonts_and_pictures_are_readable_from_the_board_volume(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                log = vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
        for font in (1, 2, 3):
            self.assertRegex(log, rf"board: font {font}: \d+ bytes, TrueType\n")
        self.assertRegex(log, r"board: image 2560: 0x0, \d+ bytes, PNG\n")
        # The member before the first of a series is its last frame.
        self.assertIn("board: series image 2384 of 28 at -1: 0x0, PNG", log)
        self.assertRegex(log, r"board: POST logo: \d+ bytes, BMP\n")
        # The keyboard's labels come from the firmware's font.
        label_pixels = re.search(r"board: on-screen keyboard: 568x192, (\d+) label pixels", log)
        self.assertIsNotNone(label_pixels)
        self.assertGreater(int(label_pixels.group(1)), 1000)

    def test_the_hosts_pointer_and_keys_reach_the_board_protocols(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state, extra_args=INPUT_PROBE) as vm:
                log = vm.wait_for_log("board: input probe: watching over 1024x768",
                                      timeout=BOOT_SECONDS)
                self.assertIn("pointer at 512,384", log)

                vm.point(300, 200, buttons=("left",))
                vm.wait_for_log("board: pointer at 300,200 event 6 wheel 0",
                                timeout=EVENT_SECONDS)
                vm.point(1000, 700, buttons=("right",))
                vm.wait_for_log("board: pointer at 1000,700 event 1", timeout=EVENT_SECONDS)
                vm.point(1000, 700)
                vm.qmp("input-send-event", events=[
                    {"type": "btn", "data": {"down": True, "button": "wheel-up"}},
                ])
                vm.wait_for_log("event 7 wheel 1", timeout=EVENT_SECONDS)
                vm.qmp("input-send-event", events=[
                    {"type": "btn", "data": {"down": False, "button": "wheel-up"}},
                ])
                vm.qmp("input-send-event", events=[
                    {"type": "btn", "data": {"down": True, "button": "wheel-down"}},
                ])
                vm.wait_for_log("event 10 wheel 0", timeout=EVENT_SECONDS)
                vm.qmp("input-send-event", events=[
                    {"type": "btn", "data": {"down": False, "button": "wheel-down"}},
                ])

                # A drag: the button stays down while the pointer moves.
                vm.point(400, 300, buttons=("left",))
                vm.wait_for_log("board: pointer at 400,300 event 6", timeout=EVENT_SECONDS)
                vm.point(437, 351, buttons=("left",))
                vm.wait_for_log("board: pointer at 437,351 event 6", timeout=EVENT_SECONDS)
                vm.point(437, 351, buttons=("middle",))
                vm.wait_for_log("board: pointer at 437,351 event 4", timeout=EVENT_SECONDS)

                # The host's pixel is the board's pixel, out to the screen's edges.
                for x, y in ((0, 0), (1023, 767), (1, 766), (513, 2)):
                    vm.point(x, y)
                    vm.wait_for_log(f"board: pointer at {x},{y} event 0", timeout=EVENT_SECONDS)

                vm.press("f2")
                vm.wait_for_log("board: key at TPL_CALLBACK: scan 0xc char 0x0",
                                timeout=EVENT_SECONDS)
                vm.press("shift", "a")
                log = vm.wait_for_log("board: key at TPL_CALLBACK: scan 0x0 char 0x41",
                                      timeout=EVENT_SECONDS)

        # A wheel turn is one event, then the buttons speak again.
        readings = pointer_lines(log)
        wheel_up = [r for r in readings if r[2] == "7"]
        self.assertEqual(len(wheel_up), 1)
        # Every position lies on the screen.
        for x, y, _, _ in readings:
            self.assertTrue(0 <= int(x) < 1024 and 0 <= int(y) < 768, (x, y))


if __name__ == "__main__":
    unittest.main()
