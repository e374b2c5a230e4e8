#!/usr/bin/python3
"""Values typed into the Tuning page's boxes by keyboard, each box left with an arrow key rather
than Enter, then saved with F10 and Ok: after the reset the board's "Setup" variable in the
machine's NVRAM holds what was typed. The base clock's box shows 100 when it is typed into, so the
typed digits must replace it; the first voltage's box is empty; the serial port's address is
typed in the hexadecimal its box shows. The Boot page's device class order is chosen the same way:
the class picked from its list by Enter comes first.

FOYER_VM_STATE keeps the machine's folder, and with it every screenshot, for a look."""

import os
import struct
import sys
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))

BOARD_SETUP_GUID = uuid.UUID("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
# Where the board keeps the base clock (16 bits, MHz) and the first rail's voltage (UTF-16 text
# of 8 characters) in "Setup".
BCLK_OFFSET = 20
FIRST_RAIL_OFFSET = 26
RAIL_BYTES = 16
# The serial port's I/O address (16 bits), which its box shows and takes in hexadecimal.
SERIAL_ADDRESS_OFFSET = 5
# The order of the boot device classes, one byte a class: hard drive 1, CD/DVD 2, USB 3, network 4.
CLASS_ORDER_OFFSET = 13
CLASSES = 4
# The Boot page's rows above the class order that the focus stops on.
ROWS_ABOVE_CLASS_ORDER = 9

# The firmware's variable store: after the volume header, records of a 60-byte header (start
# mark, state, attributes, ..., name size at 36, data size at 40, GUID at 44), the UTF-16 name
# and the data, 4-aligned. A live record's state is 0x3F; an older copy of a variable has lost
# bits of it.
VOLUME_HEADER_LENGTH_OFFSET = 48
STORE_HEADER_BYTES = 28
RECORD_HEADER_BYTES = 60
RECORD_START = 0x55AA
RECORD_LIVE = 0x3F


def stored_variable(vars_file, name, guid):
    store = Path(vars_file).read_bytes()
    position = struct.unpack_from("<H", store, VOLUME_HEADER_LENGTH_OFFSET)[0] + STORE_HEADER_BYTES
    found = None
    while struct.unpack_from("<H", store, position)[0] == RECORD_START:
        state = store[position + 2]
        name_size, data_size = struct.unpack_from("<II", store, position + 36)
        record_guid = uuid.UUID(bytes_le=store[position + 44:position + 60])
        name_at = position + RECORD_HEADER_BYTES
        record_name = store[name_at:name_at + name_size].decode("utf-16-le").rstrip("\0")
        if state == RECORD_LIVE and record_name == name and record_guid == guid:
            found = store[name_at + name_size:name_at + name_size + data_size]
        position = (name_at + name_size + data_size + 3) & ~3
    return found


class TypedValues(unittest.TestCase):
    def save_and_read_setup(self, screen, vm):
        summary = screen.press("f10")
        self.assertTrue(screen.dialog_shown(summary), "F10 showed no change list")
        self.assertTrue(ui.bright_pixels(summary, ui.CHANGE_LINE_BOX) > 0,
                        "the change list shows no line")
        starts = screen.starts()
        screen.press("ret")
        screen.wait_for_reset(starts)
        setup = stored_variable(vm.state / "vars.fd", "Setup", BOARD_SETUP_GUID)
        self.assertIsNotNone(setup, "no Setup variable in NVRAM")
        return setup

    def test_a_hexadecimal_address_is_typed_and_stored_in_hexadecimal(self):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, vm):
            screen.enter_setup()
            # Advanced, its second row opens the onboard devices, whose page opens on its way
            # back; the address follows the serial port's own row.
            screen.press("right", "right", "down", "ret")
            screen.press("down", "down")
            screen.press("2", "f", "8")
            screen.press("down")
            setup = self.save_and_read_setup(screen, vm)
            self.assertEqual(struct.unpack_from("<H", setup, SERIAL_ADDRESS_OFFSET)[0], 0x2F8)

    def test_typed_values_left_by_arrow_keys_are_stored(self):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, vm):
            screen.enter_setup()
            # Right shows the Tuning page with its first row focused; the base clock is next,
            # then the memory frequency, then the first voltage.
            screen.press("right", "down")
            screen.press("1", "0", "5")
            screen.press("down", "down")
            screen.press("1", "dot", "2", "5")
            screen.press("up")
            setup = self.save_and_read_setup(screen, vm)
            self.assertEqual(struct.unpack_from("<H", setup, BCLK_OFFSET)[0], 105)
            rail = setup[FIRST_RAIL_OFFSET:FIRST_RAIL_OFFSET + RAIL_BYTES]
            self.assertEqual(rail.decode("utf-16-le").rstrip("\0"), "1.25")

    def test_the_device_class_chosen_from_the_order_comes_first_and_is_stored(self):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, vm):
            screen.enter_setup()
            screen.press("right", "right", "right", "right")
            screen.press(*["down"] * ROWS_ABOVE_CLASS_ORDER)
            # Enter opens the classes in their order; the third, USB, is chosen.
            screen.press("ret")
            screen.press("down", "down", "ret")
            setup = self.save_and_read_setup(screen, vm)
            self.assertEqual(list(setup[CLASS_ORDER_OFFSET:CLASS_ORDER_OFFSET + CLASSES]),
                             [3, 1, 2, 4])


if __name__ == "__main__":
    unittest.main()
