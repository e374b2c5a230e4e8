#!/usr/bin/python3
"""POST on the reference board boots operating systems: Debian's Linux kernel through its EFI stub,
from a boot option whose optional data is the kernel's command line, as far as its init (the
kernel has left the boot services behind with the driver resident); and a disk that the user
attaches to the machine, which gets a boot option of its own."""

import glob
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
from boot_variables import add_variables, disk_path, file_path, load_option  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
POST_TIMEOUT_SECONDS = 10
KERNEL_SECONDS = 120
GRUB_SECONDS = 90

KERNEL_FILE = "\\EFI\\LINUX\\VMLINUZ.EFI"
INITRD_FILE = "\\EFI\\LINUX\\INITRD.IMG"
# The kernel finds its console, its initial file system and its init in the load options.
COMMAND_LINE = f"console=ttyS0 panic=-1 initrd={INITRD_FILE} init=/bin/false"
INIT_STARTED = "Run /init as init process"
GRUB_BANNER = "GNU GRUB"

CPIO_MAGIC = b"070701"
CPIO_FILE_MODE = 0o100755
CPIO_TRAILER = "TRAILER!!!"


def newest_kernel():
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    return Path(kernels[-1]) if kernels else None


def cpio_entry(name, data, mode):
    encoded = name.encode() + b"\0"
    fields = [0, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(encoded), 0]
    header = CPIO_MAGIC + b"".join(b"%08X" % field for field in fields)
    entry = header + encoded
    entry += b"\0" * (-len(entry) % 4) + data
    return entry + b"\0" * (-len(entry) % 4)


def initrd_with_a_broken_init():
    """An initial file system whose /init cannot run: the kernel says it starts it, then falls back
    to the init of the command line, which is missing too, and stops."""
    archive = cpio_entry("init", b"#!/missing/interpreter\n", CPIO_FILE_MODE)
    return archive + cpio_entry(CPIO_TRAILER, b"", 0)


def serial_text(vm):
    try:
        return vm.serial_log.read_text(errors="replace")
    except FileNotFoundError:
        return ""


def wait_for_serial(test, vm, text, seconds):
    deadline = time.monotonic() + seconds
    while text not in serial_text(vm):
        test.assertLess(time.monotonic(), deadline,
                        f"{text!r} did not appear on the serial console:\n"
                        + serial_text(vm)[-3000:] + "\n--- driver log ---\n" + vm.log_text()[-2000:])
        test.assertIsNone(vm.process.poll(), "QEMU ended early:\n" + serial_text(vm)[-3000:])
        time.sleep(0.2)
    return serial_text(vm)


class PostBootsLinux(unittest.TestCase):
    def test_the_kernel_reaches_its_init_with_the_options_command_line(self):
        kernel = newest_kernel()
        if kernel is None:
            self.skipTest("no Debian kernel under /boot (tools/packages.txt installs one)")
        with tempfile.TemporaryDirectory() as state_dir:
            state = Path(state_dir)
            machine.make_fat_image(state / "disk.img", machine.DISK_MIB, "LINUX", {
                KERNEL_FILE.replace("\\", "/"): kernel,
                INITRD_FILE.replace("\\", "/"): initrd_with_a_broken_init(),
            })
            machine.make_state(state)
            options = (COMMAND_LINE + "\0").encode("utf-16-le")
            path = disk_path(end=False) + file_path(KERNEL_FILE) + struct.pack("<BBH", 0x7F, 0xFF, 4)
            add_variables(state / "vars.fd", [
                ("Boot0001", load_option("Debian Linux", path, options)),
                ("BootOrder", struct.pack("<H", 1)),
            ])
            with machine.Machine(FIRMWARE_DIR, state, network=False) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                serial = wait_for_serial(self, vm, INIT_STARTED,
                                         POST_TIMEOUT_SECONDS + KERNEL_SECONDS)
        self.assertIn("Kernel command line: " + COMMAND_LINE, serial)
        self.assertNotIn("X64 Exception", serial)

    def test_a_disk_the_user_attaches_gets_an_option_and_boots(self):
        with tempfile.TemporaryDirectory() as state_dir:
            state = Path(state_dir)
            # The machine's own disk holds no loader, so only the attached one can boot.
            machine.make_fat_image(state / "disk.img", machine.DISK_MIB, "EMPTY",
                                   {"README.TXT": "Nothing to boot here.\r\n"})
            machine.make_state(state)
            attached = state / "attached.img"
            machine.make_fat_image(attached, machine.DISK_MIB, "ATTACHED", {
                "EFI/BOOT/BOOTX64.EFI": machine.GRUB_IMAGE,
                "EFI/BOOT/grub.cfg": machine.GRUB_CONFIG,
                "EFI/debian/grub.cfg": machine.GRUB_CONFIG,
            })
            # The way the README tells a person to add a disk.
            extra = ["-drive", f"file={attached},format=raw"]
            with machine.Machine(FIRMWARE_DIR, state, network=False, extra_args=extra) as vm:
                vm.wait_for_log("board: handing over to POST", timeout=BOOT_SECONDS)
                wait_for_serial(self, vm, GRUB_BANNER, POST_TIMEOUT_SECONDS + GRUB_SECONDS)


if __name__ == "__main__":
    unittest.main()
