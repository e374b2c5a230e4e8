#!/usr/bin/python3
"""POST on the reference board: with nothing pressed it waits out its time-out and boots the boot
option that an installer left for the boot disk. The option names the disk alone, so the
removable-media loader on it starts, which is GRUB."""

import os
import struct
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402
from boot_variables import add_variables, disk_path, load_option  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
POST_TIMEOUT_SECONDS = 10
GRUB_SECONDS = 60
GRUB_BANNER = "GNU GRUB"


def serial_text(vm):
    try:
        return vm.serial_log.read_text(errors="replace")
    except FileNotFoundError:
        return ""


class PostBootsGrub(unittest.TestCase):
    def test_post_waits_its_time_out_then_grub_starts(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            add_variables(Path(state) / "vars.fd", [
                ("Boot0001", load_option("Boot disk", disk_path())),
                ("BootOrder", struct.pack("<H", 1)),
            ])
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                handed_over = time.monotonic()
                deadline = handed_over + POST_TIMEOUT_SECONDS + GRUB_SECONDS
                while GRUB_BANNER not in serial_text(vm):
                    self.assertLess(time.monotonic(), deadline,
                                    "GRUB did not start:\n" + vm.log_text()[-2000:])
                    self.assertIsNone(vm.process.poll(), "QEMU ended before GRUB started")
                    time.sleep(0.2)
                waited = time.monotonic() - handed_over
        # The guest's clock may run slow under emulation, never fast.
        self.assertGreaterEqual(waited, POST_TIMEOUT_SECONDS - 1)


if __name__ == "__main__":
    unittest.main()
