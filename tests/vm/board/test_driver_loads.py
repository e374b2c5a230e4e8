#!/usr/bin/python3
"""The board starts Foyer from its volume: the driver reads its setup data, publishes its
POST-manager protocol, and its own strings come back from the firmware in two languages."""

import os
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90


class DriverLoads(unittest.TestCase):
    def test_the_product_loads_and_speaks_two_languages(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                log = vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
        self.assertIn("board: the product is loaded: POST-manager protocol present", log)
        self.assertIn("board: product string 1 in en-US: English", log)
        self.assertIn("board: product string 1 in fr-FR: Français", log)


if __name__ == "__main__":
    unittest.main()
