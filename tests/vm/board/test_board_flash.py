#!/usr/bin/python3
"""The board's flash service and flash chip in the virtual machine: the resident flash service is installed
before the product runs, the USB stick carries the signed capsule, and the flash chip is a
scratch disk that nothing writes until an update does."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90


class BoardFlash(unittest.TestCase):
    def test_the_resident_service_runs_before_the_product_and_the_stick_has_the_capsule(self):
        with tempfile.TemporaryDirectory() as state:
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                log = vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
            listing = subprocess.run(["mdir", "-b", "-i", str(Path(state) / "usb.img"), "::"],
                                     check=True, capture_output=True, text=True).stdout
            self.assertIsNone(machine.flashed_image(state))
        board = log[:log.index("board: the product is loaded")]
        self.assertIn("board: resident flash service installed", board)
        self.assertIn(machine.CAPSULE_NAME, listing)


if __name__ == "__main__":
    unittest.main()
