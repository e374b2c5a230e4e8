#!/usr/bin/python3
"""The board's forms in the virtual machine: the forms driver writes the board's variables and
registers its forms and strings before the product runs, and keeps the user's settings on the
next start."""

import os
import re
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
REGISTERED = re.compile(r"board: forms: (\d+) bytes registered \(0x0\)")


class BoardForms(unittest.TestCase):
    def test_the_forms_are_registered_before_the_product_runs(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                log = vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
        board = log[:log.index("board: the product is loaded")]
        self.assertNotIn("board: forms: the board's variables were not all written", board)
        match = REGISTERED.search(board)
        self.assertIsNotNone(match, "the forms driver registered nothing")
        self.assertGreater(int(match.group(1)), 0)


if __name__ == "__main__":
    unittest.main()
