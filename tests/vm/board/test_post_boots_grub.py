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

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
BOOT_SECONDS = 90
POST_TIMEOUT_SECONDS = 10
GRUB_SECONDS = 60
GRUB_BANNER = "GNU GRUB"


GLOBAL_VARIABLE_GUID = bytes.fromhex("61dfe48bca93d211aa0d00e098032b8c")  # 8BE4DF61-93CA-11D2-...
NON_VOLATILE_BOOT_RUNTIME = 0x7
LOAD_OPTION_ACTIVE = 0x1
RECORD_START = 0x55AA
RECORD_LIVE = 0x3F
RECORD_HEADER_BYTES = 60
STORE_HEADER_BYTES = 28
VOLUME_HEADER_LENGTH_OFFSET = 48


def disk_path():
    """The q35 AHCI disk on port 0: PciRoot(0)/Pci(0x1F,0x2)/Sata(0,0xFFFF,0)."""
    acpi = struct.pack("<BBHII", 2, 1, 12, 0x0A0341D0, 0)
    pci = struct.pack("<BBHBB", 1, 1, 6, 2, 0x1F)
    sata = struct.pack("<BBHHHH", 3, 0x12, 10, 0, 0xFFFF, 0)
    end = struct.pack("<BBH", 0x7F, 0xFF, 4)
    return acpi + pci + sata + end


def load_option(description, path):
    name = (description + "\0").encode("utf-16-le")
    return struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path)) + name + path


def add_variables(vars_file, variables):
    """Appends live records to the NVRAM store of a firmware variable file, as the firmware keeps
    them: each a 60-byte header, the UTF-16 name, the data, 4-aligned."""
    store = bytearray(Path(vars_file).read_bytes())
    position = struct.unpack_from("<H", store, VOLUME_HEADER_LENGTH_OFFSET)[0] + STORE_HEADER_BYTES
    while struct.unpack_from("<H", store, position)[0] == RECORD_START:
        name_size, data_size = struct.unpack_from("<II", store, position + 36)
        position = (position + RECORD_HEADER_BYTES + name_size + data_size + 3) & ~3
    for name, data in variables:
        encoded = (name + "\0").encode("utf-16-le")
        header = struct.pack("<HBBIQ16sIII16s", RECORD_START, RECORD_LIVE, 0,
                             NON_VOLATILE_BOOT_RUNTIME, 0, bytes(16), 0, len(encoded), len(data),
                             GLOBAL_VARIABLE_GUID)
        record = header + encoded + data
        store[position:position + len(record)] = record
        position = (position + len(record) + 3) & ~3
    Path(vars_file).write_bytes(bytes(store))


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
