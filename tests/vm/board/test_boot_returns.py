#!/usr/bin/python3
"""Boots that come back: POST boots the disk, whose GRUB returns to the firmware, setup opens on
the QX page, and the user boots the disk again from its boot menu, again and again without a new
start of the machine; GRUB's entry is chosen by hand or left to its time-out. Each time the
machine comes back to the QX page and answers its keys, and the Enter that chose GRUB's entry
opens nothing there."""

import os
import struct
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from setup_screen import (BOOT_SECONDS, POINTER_REST, QX_CLOCK_BOX, QX_CLOCK_TEXT,  # noqa: E402
                          SETUP_SECONDS, Screen, text_pixels)

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402
from boot_variables import add_variables, disk_path, load_option  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
GRUB_SECONDS = 60
# GRUB's menu counts down from here; once the line is out, the menu reads keys.
GRUB_MENU_READY = "executed automatically in 5s"
# After a return, long enough for a key left over from GRUB to have opened something.
STRAY_KEY_SECONDS = 4
# How GRUB's entry is chosen in each boot from setup: the first return came by its time-out.
CHOICES = ("hand", "time-out", "hand")


def qx_page_shown(image):
    # The QX page's clock is bright only when nothing covers the page.
    return text_pixels(image, QX_CLOCK_BOX) > QX_CLOCK_TEXT


class BootReturns(unittest.TestCase):
    def serial(self, vm):
        try:
            return vm.serial_log.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def wait_for_serial(self, vm, text, count):
        deadline = time.monotonic() + GRUB_SECONDS
        while self.serial(vm).count(text) < count:
            self.assertNotIn("X64 Exception", self.serial(vm), self.serial(vm)[-3000:])
            self.assertLess(time.monotonic(), deadline, f"{text!r} did not come:\n" +
                            vm.log_text()[-1500:])
            self.assertIsNone(vm.process.poll(), "QEMU ended")
            time.sleep(0.2)

    def back_on_the_qx_page(self, vm, screen, returns):
        screen.wait_for(qx_page_shown, f"the QX page after return {returns}", SETUP_SECONDS)
        time.sleep(STRAY_KEY_SECONDS)
        self.assertTrue(qx_page_shown(screen.shot()),
                        f"something covers the QX page after return {returns}")
        self.assertNotIn("X64 Exception", self.serial(vm), self.serial(vm)[-3000:])

    def test_grub_returns_again_and_again_and_the_machine_still_answers(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            add_variables(Path(state) / "vars.fd", [
                ("Boot0001", load_option("Boot disk", disk_path())),
                ("BootOrder", struct.pack("<H", 1)),
            ])
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                screen = Screen(vm, state)
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                self.wait_for_serial(vm, GRUB_MENU_READY, 1)
                vm.point(*POINTER_REST)
                self.back_on_the_qx_page(vm, screen, 1)
                for started, choice in enumerate(CHOICES, start=2):
                    vm.press("f8")
                    screen.wait_for(lambda image: not qx_page_shown(image), "the boot menu")
                    vm.press("ret")
                    self.wait_for_serial(vm, GRUB_MENU_READY, started)
                    if choice == "hand":
                        vm.press("ret")
                    self.back_on_the_qx_page(vm, screen, started)
                vm.press("f8")
                screen.wait_for(lambda image: not qx_page_shown(image),
                                "the boot menu after the last return")


if __name__ == "__main__":
    unittest.main()
