#!/usr/bin/python3
"""Other makers' forms in setup: the drivers' pages are listed under Advanced, each one opens, a
VLAN added in the network driver's page is in that driver's list, and a static IPv4 address set in
the IPv4 driver's page is there again; both also after a reset. Saved with setup's own F10, the
address reaches the IPv4 driver, which keeps it in its own variable."""

import ipaddress
import os
import struct
import sys
import uuid
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))

# The Advanced page: its rows are 32 pixels apart; the drivers' pages follow its own five links
# and the "Device Configuration" heading. The rows that fit on the screen without scrolling.
ROW_PITCH = 32
FIRST_DRIVER_ROW_Y = 354
DRIVER_ROWS_SHOWN = 7
ROW_TEXT_X = (16, 420)
ROW_HALF_HEIGHT = 13
# On a fresh machine the VLAN driver's page is the sixth of the drivers' pages.
VLAN_ROW = 5
# A driver page's first row is its path; its own rows follow.
PAGE_PATH_BOX = (16, 150, 800, 176)
PAGE_BODY_BOX = (16, 180, 800, 570)
BODY_TEXT_MINIMUM = 150
# The VLAN driver's page: the link to its menu, the new VLAN's number, the button that adds it
# and the first line of the list of configured VLANs.
VLAN_MENU_LINK = (112, 194)
VLAN_ID_VALUE = (618, 230)
ADD_VLAN = (57, 290)
CONFIGURED_VLAN_BOX = (24, 380, 400, 402)
VLAN_LINE_MINIMUM = 60
VLAN_ID = "5"
# On a fresh machine the IPv4 driver's page is the seventh of the drivers' pages. Its first row
# turns the configuration on; the address rows follow once it is on, and "Save Changes and Exit"
# below them asks to save and leave setup.
IPV4_ROW = 6
IPV4_CONFIGURED_ON = (525, 198)
IPV4_FIELDS = {"address": (618, 262), "mask": (618, 294), "gateway": (618, 326)}
IPV4_SAVE = (100, 418)
IPV4_STATIC = {"address": "10.0.2.50", "mask": "255.255.255.0", "gateway": "10.0.2.2"}
IPV4_VALUE_X = (436, 800)
IPV4_VALUE_HALF_HEIGHT = 10
IPV4_VALUE_MINIMUM = 40
# The IPv4 driver keeps a card's settings in a variable named by the card's MAC address (QEMU's
# default for the machine's one card) under the IP4 Config2 protocol's GUID: after a 16-bit
# checksum, a 16-bit count of items {offset u16, u16, size u32, type u32}, each item's data at its
# offset. The static address and mask are one item, the gateways another.
IPV4_SETTINGS_NAME = "525400123456"
IPV4_SETTINGS_GUID = uuid.UUID("5b446ed1-e30b-4faa-871a-3654eca36080")
IPV4_SETTINGS_COUNT_OFFSET = 2
IPV4_SETTINGS_ITEMS_OFFSET = 4
IPV4_SETTINGS_ITEM = struct.Struct("<HHII")
IPV4_MANUAL_ADDRESS = 2
IPV4_GATEWAY = 3
# QEMU's key names for the characters of an address.
ADDRESS_KEYS = {".": "dot", **{digit: digit for digit in "0123456789"}}


def ipv4_settings(data):
    """The IPv4 driver's stored items by type, from its variable's data."""
    count = struct.unpack_from("<H", data, IPV4_SETTINGS_COUNT_OFFSET)[0]
    items = {}
    for i in range(count):
        offset, _, size, kind = IPV4_SETTINGS_ITEM.unpack_from(
            data, IPV4_SETTINGS_ITEMS_OFFSET + i * IPV4_SETTINGS_ITEM.size)
        items[kind] = data[offset:offset + size]
    return items


def packed(*addresses):
    return b"".join(ipaddress.IPv4Address(address).packed for address in addresses)


def row_box(y):
    return (ROW_TEXT_X[0], y - ROW_HALF_HEIGHT, ROW_TEXT_X[1], y + ROW_HALF_HEIGHT)


class DriverForms(unittest.TestCase):
    def open_advanced(self, screen):
        screen.enter_setup()
        return screen.click(ui.TAB_X["Advanced"], ui.TAB_Y)

    def run_machine(self, walk):
        with ui.started_machine(FIRMWARE_DIR, self._testMethodName) as (screen, _):
            walk(screen)

    def test_driver_pages_open_and_a_vlan_is_kept(self):
        self.run_machine(self.walk)

    def test_a_static_ipv4_address_is_kept(self):
        self.run_machine(self.set_static_address)

    def test_a_static_ipv4_address_saved_by_setup_reaches_the_driver(self):
        self.run_machine(self.save_static_address)

    def open_ipv4_page(self, screen, start=1):
        screen.enter_setup(start)
        screen.click(ui.TAB_X["Advanced"], ui.TAB_Y)
        return screen.click(ROW_TEXT_X[0] + 40, FIRST_DRIVER_ROW_Y + IPV4_ROW * ROW_PITCH)

    def ipv4_value(self, image, field):
        y = IPV4_FIELDS[field][1]
        return image.crop((IPV4_VALUE_X[0], y - IPV4_VALUE_HALF_HEIGHT, IPV4_VALUE_X[1],
                           y + IPV4_VALUE_HALF_HEIGHT))

    def type_static_address(self, screen):
        """Turns the IPv4 configuration on and types the static address; the values shown."""
        self.open_ipv4_page(screen)
        screen.click(*IPV4_CONFIGURED_ON)
        for field, text in IPV4_STATIC.items():
            screen.click(*IPV4_FIELDS[field])
            screen.press(*[ADDRESS_KEYS[character] for character in text], "ret")
        typed = screen.settle()
        shown = {field: self.ipv4_value(typed, field) for field in IPV4_STATIC}
        for field, image in shown.items():
            self.assertGreater(ui.text_pixels(image, (0, 0) + image.size), IPV4_VALUE_MINIMUM,
                               f"the {field} typed is not shown")
        return shown

    def assert_shown_again(self, screen, start, shown):
        page = self.open_ipv4_page(screen, start)
        for field, image in shown.items():
            self.assertTrue(ui.looks_same(self.ipv4_value(page, field), image),
                            f"the {field} is not the one set before the reset")

    def driver_settings(self, screen):
        data = machine.read_variable(screen.folder, IPV4_SETTINGS_NAME, IPV4_SETTINGS_GUID)
        return ipv4_settings(data) if data else {}

    def save_static_address(self, screen):
        shown = self.type_static_address(screen)
        # Typed, the values are setup's alone until it saves them.
        self.assertNotEqual(self.driver_settings(screen).get(IPV4_MANUAL_ADDRESS),
                            packed(IPV4_STATIC["address"], IPV4_STATIC["mask"]))

        # F10 asks to save and reset; its Ok routes the values to the driver.
        summary = screen.press("f10")
        self.assertTrue(screen.dialog_shown(summary), "F10 showed no save question")
        starts = screen.starts()
        screen.press("ret")
        screen.wait_for_reset(starts)
        self.assert_shown_again(screen, starts + 1, shown)

        # What the driver stored, read from the machine's NVRAM once it has stopped.
        screen.vm.stop()
        settings = self.driver_settings(screen)
        self.assertEqual(settings.get(IPV4_MANUAL_ADDRESS),
                         packed(IPV4_STATIC["address"], IPV4_STATIC["mask"]),
                         "the driver's variable holds no such static address and mask")
        self.assertEqual(settings.get(IPV4_GATEWAY), packed(IPV4_STATIC["gateway"]),
                         "the driver's variable holds no such gateway")

    def set_static_address(self, screen):
        shown = self.type_static_address(screen)

        # The driver's own button asks to save and leave setup; Enter takes the question's Ok,
        # and the machine boots on.
        starts = screen.starts()
        screen.click(*IPV4_SAVE)
        screen.wait_for(screen.dialog_shown, "the question to save and leave")
        screen.vm.press("ret")
        screen.wait_for(lambda image: not screen.dialog_shown(image)
                        and ui.panel_pixels(image) < image.width * image.height // 3,
                        "setup left for the boot", seconds=ui.SETUP_SECONDS)
        screen.vm.qmp("system_reset")
        screen.wait_for_reset(starts)

        self.assert_shown_again(screen, starts + 1, shown)

    def walk(self, screen):
        advanced = self.open_advanced(screen)
        rows = [FIRST_DRIVER_ROW_Y + i * ROW_PITCH for i in range(DRIVER_ROWS_SHOWN)]
        for y in rows:
            self.assertGreater(ui.text_pixels(advanced, row_box(y)), 0,
                               f"no driver page is listed at y {y}")

        # Every listed driver page opens with its path and rows, and Esc leads back.
        for y in rows:
            page = screen.click(ROW_TEXT_X[0] + 40, y)
            self.assertFalse(ui.looks_same(page.crop(ui.PAGE_TITLE_BOX),
                                           advanced.crop(ui.PAGE_TITLE_BOX)),
                             f"the driver page at y {y} did not open")
            self.assertGreater(ui.text_pixels(page, PAGE_PATH_BOX), 0)
            self.assertGreater(ui.text_pixels(page, PAGE_BODY_BOX), BODY_TEXT_MINIMUM,
                               f"the driver page at y {y} shows no rows")
            back = screen.press("esc")
            self.assertTrue(ui.looks_same(back.crop(row_box(y)), advanced.crop(row_box(y))),
                            "Esc did not lead back to the Advanced page")

        vlan_y = rows[VLAN_ROW]
        vlan_title = advanced.crop(row_box(vlan_y))
        screen.click(ROW_TEXT_X[0] + 40, vlan_y)
        menu = screen.click(*VLAN_MENU_LINK)
        before = ui.text_pixels(menu, CONFIGURED_VLAN_BOX)
        screen.click(*VLAN_ID_VALUE)
        screen.press(VLAN_ID, "ret")
        screen.click(*ADD_VLAN)
        added = screen.wait_for(
            lambda image: ui.text_pixels(image, CONFIGURED_VLAN_BOX) > before + VLAN_LINE_MINIMUM,
            "the added VLAN in the driver's list")
        line = added.crop(CONFIGURED_VLAN_BOX)

        # The driver keeps the VLAN itself, whatever setup saves: the machine is reset from
        # outside.
        starts = screen.starts()
        screen.vm.qmp("system_reset")
        screen.wait_for_reset(starts)

        screen.enter_setup(starts + 1)
        advanced = screen.click(ui.TAB_X["Advanced"], ui.TAB_Y)
        found = [y for y in rows if ui.looks_same(advanced.crop(row_box(y)), vlan_title)]
        self.assertTrue(found, "the VLAN driver's page is no longer listed")
        screen.click(ROW_TEXT_X[0] + 40, found[0])
        menu = screen.click(*VLAN_MENU_LINK)
        self.assertTrue(ui.looks_same(menu.crop(CONFIGURED_VLAN_BOX), line),
                        "the VLAN is not in the driver's list after the reset")


if __name__ == "__main__":
    unittest.main()
