#!/usr/bin/python3
"""The board's lab drive in the virtual machine: with a password stored it starts locked. POST
prepares its input inside the console notification, where no key arrives, so the drive is asked
for before the boot; the password typed in lower case unlocks it, and the drive is frozen before
the boot image starts. In setup, the drive's row on the Drive Security page leads to its
passwords, and a user password typed there twice is set on the drive."""

import os
import struct
import sys
import tempfile
import time
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402
import setup_screen as ui  # noqa: E402
from boot_variables import add_variables, disk_path, load_option  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
EVENT_SECONDS = 20
GRUB_SECONDS = 60
GRUB_BANNER = "GNU GRUB"
LAB_DRIVE_GUID = uuid.UUID("7c3e9a51-2b84-4d6f-910a-5e3c7b28d416").bytes_le
PASSWORD = b"FOYER"
LOCKED_READ = "lab drive: status read while locked"
# The Advanced tab's Drive Security row.
DRIVE_SECURITY_ROW = (70, 226)


def serial_text(vm):
    try:
        return vm.serial_log.read_text(errors="replace")
    except FileNotFoundError:
        return ""


class LabDrive(unittest.TestCase):
    def test_a_locked_drive_is_unlocked_at_post_and_frozen_before_the_boot(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            add_variables(Path(state) / "vars.fd", [
                ("Boot0001", load_option("Boot disk", disk_path())),
                ("BootOrder", struct.pack("<H", 1)),
                ("LabDrivePassword", PASSWORD.ljust(33, b"\0"), LAB_DRIVE_GUID),
            ])
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                asked = vm.log_text().count(LOCKED_READ)
                deadline = time.monotonic() + GRUB_SECONDS
                while vm.log_text().count(LOCKED_READ) == asked:
                    self.assertLess(time.monotonic(), deadline, "the drive was not asked for")
                    time.sleep(0.2)
                time.sleep(1)  # the prompt empties the keyboard first
                for key in "foyer":
                    vm.press(key)
                vm.press("ret")
                vm.wait_for_log("lab drive: unlocked", timeout=EVENT_SECONDS)
                deadline = time.monotonic() + GRUB_SECONDS
                while GRUB_BANNER not in serial_text(vm):
                    self.assertLess(time.monotonic(), deadline,
                                    "GRUB did not start:\n" + vm.log_text()[-2000:])
                    self.assertIsNone(vm.process.poll(), "QEMU ended before GRUB started")
                    time.sleep(0.2)
                log = vm.log_text()
        self.assertIn("lab drive: frozen", log)
        self.assertLess(log.index("lab drive: unlocked"), log.index("lab drive: frozen"))

    def test_a_user_password_set_in_setup_reaches_the_drive(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.point(*ui.POINTER_REST)
                screen = ui.Screen(vm, Path(state))
                screen.enter_setup()
                screen.click(ui.TAB_X["Advanced"], ui.TAB_Y)
                screen.click(*DRIVE_SECURITY_ROW)
                # The drive's row, then its user password.
                screen.press("down", "ret")
                dialog = screen.press("down", "ret")
                self.assertTrue(screen.dialog_shown(dialog), "the password dialog did not open")
                # Tab goes from the new password to its confirmation, then to Ok.
                screen.press(*"abc", "tab", *"abc", "tab", "ret")
                vm.wait_for_log("lab drive: password set", timeout=EVENT_SECONDS)


if __name__ == "__main__":
    unittest.main()
