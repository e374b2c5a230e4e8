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
