#!/usr/bin/python3
"""The QX page's boot priority on the reference board: the machine has two boot disks, each with
a boot loader that says which disk it came from. The second disk's button, dragged by the
pointer above the first and saved with F10 and Ok, is the disk that boots after the reset.

FOYER_VM_STATE keeps the machine's folder, and with it every screenshot, for a look."""

import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402
import setup_screen as ui  # noqa: E402
from boot_variables import add_variables, disk_path, load_option  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))

# Each disk's loader names its disk on the serial line before it shows its menu.
FIRST_DISK_MARK = "FOYER-FIRST-DISK"
SECOND_DISK_MARK = "FOYER-SECOND-DISK"
SECOND_DISK_PORT = 1


def loader_config(mark):
    return f"""\
echo "{mark}"
set timeout=30
menuentry "Return to the firmware" {{
  exit
}}
"""


# The boot-priority list on the 1024 x 768 layout: its buttons one below the other.
BOOT_ITEM_X = 873
FIRST_BOOT_ITEM_Y = 412
BOOT_ITEM_PITCH = 58
BOOT_ITEM_BOX_HALF = (130, 24)
# A drag moves the pointer in steps, each outlasting one of the page's passes.
DRAG_STEPS = 8
DRAG_STEP_SECONDS = 0.4
# POST's time-out before it boots, and the loader's start after it.
BOOT_AFTER_RESET_SECONDS = 120


def item_box(place):
    y = FIRST_BOOT_ITEM_Y + place * BOOT_ITEM_PITCH
    half_width, half_height = BOOT_ITEM_BOX_HALF
    return (BOOT_ITEM_X - half_width, y - half_height, BOOT_ITEM_X + half_width, y + half_height)


def serial_text(vm):
    try:
        return vm.serial_log.read_text(errors="replace")
    except FileNotFoundError:
        return ""


class QxBootPriority(unittest.TestCase):
    def make_machine_state(self, state):
        machine.make_state(state)
        second = Path(state) / "second.img"
        machine.make_fat_image(second, machine.DISK_MIB, "SECOND", {
            "EFI/BOOT/BOOTX64.EFI": machine.GRUB_IMAGE,
            "EFI/BOOT/grub.cfg": loader_config(SECOND_DISK_MARK),
            "EFI/debian/grub.cfg": loader_config(SECOND_DISK_MARK),
        })
        # The first disk's loader names its disk too.
        for folder in ("EFI/BOOT", "EFI/debian"):
            with tempfile.NamedTemporaryFile("w", suffix=".cfg") as config:
                config.write(loader_config(FIRST_DISK_MARK))
                config.flush()
                subprocess.run(["mcopy", "-o", "-i", str(Path(state) / "disk.img"), config.name,
                                f"::/{folder}/grub.cfg"], check=True, capture_output=True)
        add_variables(Path(state) / "vars.fd", [
            ("Boot0001", load_option("Boot disk", disk_path())),
            ("Boot0002", load_option("Second disk", disk_path(SECOND_DISK_PORT))),
            ("BootOrder", struct.pack("<HH", 1, 2)),
        ])
        return ["-drive", f"if=ide,index={SECOND_DISK_PORT},format=raw,file={second}"]

    def drag(self, vm, start, end):
        vm.point(*start)
        time.sleep(DRAG_STEP_SECONDS)
        vm.point(*start, buttons=("left",))
        time.sleep(DRAG_STEP_SECONDS)
        for step in range(1, DRAG_STEPS + 1):
            x = start[0] + (end[0] - start[0]) * step // DRAG_STEPS
            y = start[1] + (end[1] - start[1]) * step // DRAG_STEPS
            vm.point(x, y, buttons=("left",))
            time.sleep(DRAG_STEP_SECONDS)
        vm.point(*end)
        time.sleep(DRAG_STEP_SECONDS)
        vm.point(*ui.POINTER_REST)
        time.sleep(ui.QX_ANSWER_SECONDS)

    def test_the_disk_dragged_to_the_top_boots_after_the_save(self):
        with ui.started_machine(FIRMWARE_DIR, "qx_boot_priority",
                                make_state=self.make_machine_state) as (screen, vm):
            self.walk(screen, vm)

    def walk(self, screen, vm):
        page = screen.open_qx_page()
        first, second = page.crop(item_box(0)), page.crop(item_box(1))
        self.assertGreater(ui.text_pixels(page, item_box(1)), 0, "no second boot button")
        self.assertFalse(ui.looks_same(first, second), "the two boot buttons look alike")

        self.drag(vm, (BOOT_ITEM_X, FIRST_BOOT_ITEM_Y + BOOT_ITEM_PITCH),
                  (BOOT_ITEM_X, FIRST_BOOT_ITEM_Y - BOOT_ITEM_PITCH // 4))
        dragged = screen.shot()
        self.assertFalse(ui.looks_same(dragged.crop(item_box(0)), first),
                         "the second disk's button did not move to the top")

        vm.press("f10")
        time.sleep(ui.QX_ANSWER_SECONDS)
        summary = screen.shot()
        self.assertTrue(screen.dialog_shown(summary), "F10 showed no save question")
        starts = screen.starts()
        vm.press("ret")
        screen.wait_for_reset(starts)

        deadline = time.monotonic() + BOOT_AFTER_RESET_SECONDS
        while SECOND_DISK_MARK not in serial_text(vm):
            self.assertNotIn(FIRST_DISK_MARK, serial_text(vm), "the first disk booted")
            self.assertLess(time.monotonic(), deadline,
                            "no disk booted after the reset:\n" + vm.log_text()[-2000:])
            self.assertIsNone(vm.process.poll(), "QEMU ended before a disk booted")
            time.sleep(0.3)
        self.assertNotIn(FIRST_DISK_MARK, serial_text(vm))


if __name__ == "__main__":
    unittest.main()
