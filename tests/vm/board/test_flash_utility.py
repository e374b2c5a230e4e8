#!/usr/bin/python3
"""The flash utility and the screenshot on the reference board, as a person uses them: with a
pending flash request the utility opens over setup; "via Storage Devices(s)" twice, the stick,
the signed capsule on it, Yes and Yes; the progress runs, the machine resets and the flash chip
holds the capsule's image. After that start, F12 in setup saves the screen as a BMP on the
stick that ImageMagick reads as the screen before the popup; the profile tool on the Tool page
saves a profile with F2 and a report with Ctrl+F2, and loads the profile back.

Started by the board in flash-update boot mode with a capsule in memory, the utility flashes it
without a question and resets; a capsule of one changed byte is refused with "Update failed!" and
nothing is written. In recovery boot mode, leaving the utility resets the machine."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
import machine  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
import setup_screen as ui  # noqa: E402

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
SHOTS = Path(os.environ.get("FOYER_SHOTS_DIR", "")) if os.environ.get("FOYER_SHOTS_DIR") else None
BOOT_SECONDS = 90
STEP_SECONDS = 3
FLASH_SECONDS = 60
HANDOVER = "board: handing over to POST"
FLASH_REQUEST_GUID = uuid.UUID("96569704-FCF8-4D11-9972-95C0E1FF65B7")
CAPSULE_IMAGE_OFFSET = 28  # the u16 where a capsule's firmware volumes begin
SCREEN_BYTES = 54 + 4 * 1024 * 768
# The Tool page's second row, below its subtitle and the flash utility's row: the profile tool.
PROFILE_TOOL_ROW = (100, 230)
PROFILE_APPLIED = "profile tool: profile applied"
# The screen before F12 and the picture may differ by a ticking clock at most.
MOST_PIXELS_UNLIKE = 1024 * 768 // 100


RESIDENT_REFUSED = "resident flash service: capsule bad signature"
REFUSED_CAPSULE = "CHANGED.CAP"


def usb_file(state, name, into):
    subprocess.run(["mcopy", "-n", "-i", str(Path(state) / "usb.img"), "::/" + name, str(into)],
                   check=True)
    return Path(into)


def usb_files(state):
    listing = subprocess.run(["mdir", "-b", "-i", str(Path(state) / "usb.img"), "::"],
                             check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in listing.splitlines() if line.strip()]


class FlashUtility(unittest.TestCase):
    def shot(self, vm, state, name):
        path = Path(state) / f"{name}.png"
        vm.screenshot(path)
        if SHOTS is not None:
            SHOTS.mkdir(parents=True, exist_ok=True)
            (SHOTS / path.name).write_bytes(path.read_bytes())
        return path

    def step(self, vm, *keys):
        for key in keys:
            vm.press(key)
            time.sleep(STEP_SECONDS)

    def test_a_signed_capsule_from_the_stick_is_flashed_and_f12_saves_the_screen(self):
        with tempfile.TemporaryDirectory() as state:
            machine.make_state(state)
            machine.put_variable(state, "DudezIdUzored", FLASH_REQUEST_GUID, b"\x01")
            capsule = (FIRMWARE_DIR / "reference-board" / machine.CAPSULE_NAME).read_bytes()
            with machine.Machine(FIRMWARE_DIR, state) as vm:
                vm.wait_for_log(HANDOVER, timeout=BOOT_SECONDS)
                time.sleep(4 * STEP_SECONDS)
                self.shot(vm, state, "chooser")
                # The first press chooses the method, the second acts on it.
                self.step(vm, "ret", "ret")
                self.shot(vm, state, "window")
                # The drive list: the stick follows the boot disk.
                self.step(vm, "down", "ret")
                self.shot(vm, state, "folder")
                # The folder list has the focus; its one capsule file.
                # The board keeps its disks encrypted: the notice first, then the two questions.
                self.step(vm, "ret")
                self.shot(vm, state, "notice")
                self.step(vm, "ret")
                self.shot(vm, state, "read-question")
                self.step(vm, "ret")
                self.shot(vm, state, "update-question")
                vm.press("ret")
                deadline = time.monotonic() + FLASH_SECONDS
                while vm.log_text().count(HANDOVER) < 2:
                    self.assertLess(time.monotonic(), deadline,
                                    "no reset after the update:\n" + vm.log_text()[-2000:])
                    time.sleep(0.5)

                # The request was consumed: this start is an ordinary one. F2, then F12.
                deadline = time.monotonic() + BOOT_SECONDS
                while True:
                    vm.press("f2")
                    time.sleep(STEP_SECONDS)
                    if "BMP" in "".join(usb_files(state)):
                        break
                    self.shot(vm, state, "setup")
                    self.step(vm, "f12")
                    self.shot(vm, state, "popup")
                    self.step(vm, "ret")
                    self.shot(vm, state, "saved")
                    self.step(vm, "ret")
                    self.assertLess(time.monotonic(), deadline, "no screenshot was saved")
                    break

                # The profile tool: F2 saves "a", Ctrl+F2 the report "x", Enter loads "a".
                screen = ui.Screen(vm, state)
                screen.leave_qx_page(screen.settle())
                vm.click(ui.TAB_X["Tool"], ui.TAB_Y)
                time.sleep(STEP_SECONDS)
                self.shot(vm, state, "tool-page")
                vm.click(*PROFILE_TOOL_ROW)
                time.sleep(STEP_SECONDS)
                # A click that only chose the row leaves setup's frame, and its version line, shown.
                if ui.text_pixels(screen.settle(), ui.VERSION_LINE_BOX) > ui.VERSION_LINE_MINIMUM:
                    self.step(vm, "ret")
                vm.point(*ui.POINTER_REST)
                self.shot(vm, state, "profile")
                self.step(vm, "f2", "a", "ret")
                self.shot(vm, state, "profile-saved")
                self.step(vm, "ret")
                vm.press("ctrl", "f2")
                time.sleep(STEP_SECONDS)
                self.step(vm, "x", "ret")
                self.shot(vm, state, "report-saved")
                self.step(vm, "ret", "ret", "ret")
                self.shot(vm, state, "profile-loaded")
                self.step(vm, "ret", "esc", "ret")
                self.assertIn(PROFILE_APPLIED, vm.log_text())
            image_offset = int.from_bytes(capsule[CAPSULE_IMAGE_OFFSET:CAPSULE_IMAGE_OFFSET + 2],
                                          "little")
            self.assertEqual(machine.flashed_image(state), capsule[image_offset:])
            shots = [line for line in usb_files(state) if line.upper().endswith(".BMP")]
            self.assertEqual(len(shots), 1, usb_files(state))
            picture = Path(state) / "shot.bmp"
            subprocess.run(["mcopy", "-i", str(Path(state) / "usb.img"),
                            "::/" + shots[0].split("/")[-1], str(picture)], check=True)
            self.assertEqual(picture.stat().st_size, SCREEN_BYTES)
            self.assertEqual(picture.read_bytes()[:2], b"BM")
            described = subprocess.run(["identify", "-format", "%m %w %h", str(picture)],
                                       check=True, capture_output=True, text=True).stdout
            self.assertRegex(described, r"^BMP3? 1024 768$")
            before = Path(state) / "setup.png"
            unlike = subprocess.run(["compare", "-metric", "AE", str(picture), str(before),
                                     "null:"], capture_output=True, text=True).stderr
            self.assertLess(int(float(unlike.split()[0])), MOST_PIXELS_UNLIKE,
                            "the picture is not the screen before the popup")

            profile = usb_file(state, "a.CMO", Path(state) / "a.cmo").read_bytes()
            self.assertGreater(len(profile), 0)
            report = usb_file(state, "x_setting.txt", Path(state) / "x.txt").read_bytes()
            self.assertEqual(report[:2], b"\xff\xfe", "UTF-16 with a byte-order mark")
            lines = report[2:].decode("utf-16-le").split("\r\n")
            self.assertRegex(lines[0], r"^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]$")
            self.assertTrue(lines[1:-1], "no setting in the report")
            for line in lines[1:-1]:
                self.assertRegex(line, r"^.+ \[.*\]$")

    def wait_for_starts(self, vm, starts, seconds):
        deadline = time.monotonic() + seconds
        while vm.log_text().count(HANDOVER) < starts:
            self.assertLess(time.monotonic(), deadline,
                            f"the machine did not start {starts} times:\n" + vm.log_text()[-2000:])
            time.sleep(0.5)

    def flash_request_state(self, folder):
        machine.make_state(folder)
        machine.put_variable(folder, "DudezIdUzored", FLASH_REQUEST_GUID, b"\x01")
        return folder

    def test_in_flash_update_boot_mode_the_capsule_in_memory_is_flashed_unasked(self):
        capsule = (FIRMWARE_DIR / "reference-board" / machine.CAPSULE_NAME).read_bytes()
        with tempfile.TemporaryDirectory() as refused, tempfile.TemporaryDirectory() as good:
            # One byte changed at the end of the payload: the walk still finds the driver, the
            # board's signature check refuses the capsule.
            self.flash_request_state(refused)
            changed = Path(refused) / REFUSED_CAPSULE
            changed.write_bytes(capsule[:-1] + bytes([capsule[-1] ^ 0x01]))
            machine.put_on_usb_stick(Path(refused) / "usb.img", changed)
            words = machine.boot_mode_words(machine.BOOT_ON_FLASH_UPDATE, REFUSED_CAPSULE)
            with machine.Machine(FIRMWARE_DIR, refused, loader_words=words) as vm:
                vm.wait_for_log(RESIDENT_REFUSED, timeout=BOOT_SECONDS)
                screen = ui.Screen(vm, refused)
                image = screen.wait_for(screen.dialog_shown, '"Update failed!"')
                image.save(Path(refused) / "update-failed.png")
                self.shot(vm, refused, "update-failed")
                time.sleep(4 * STEP_SECONDS)
                self.assertEqual(vm.log_text().count(HANDOVER), 1, "the machine reset")
                self.assertNotIn("capsule flash driver started", vm.log_text())
            self.assertIsNone(machine.flashed_image(refused))

            self.flash_request_state(good)
            words = machine.boot_mode_words(machine.BOOT_ON_FLASH_UPDATE, machine.CAPSULE_NAME)
            with machine.Machine(FIRMWARE_DIR, good, loader_words=words) as vm:
                log = vm.wait_for_log(HANDOVER, timeout=BOOT_SECONDS)
                # The board keeps the file behind the 28-byte update-capsule header.
                self.assertIn(f"boot mode 0x12, capsule of {len(capsule) + 28} bytes in memory",
                              log)
                # No key is pressed: the update runs and the machine starts again.
                self.wait_for_starts(vm, 2, BOOT_SECONDS + FLASH_SECONDS)
            image_offset = int.from_bytes(capsule[CAPSULE_IMAGE_OFFSET:CAPSULE_IMAGE_OFFSET + 2],
                                          "little")
            self.assertEqual(machine.flashed_image(good), capsule[image_offset:])

    def test_leaving_the_utility_in_recovery_boot_mode_resets(self):
        with tempfile.TemporaryDirectory() as state:
            self.flash_request_state(state)
            words = machine.boot_mode_words(machine.BOOT_IN_RECOVERY_MODE)
            with machine.Machine(FIRMWARE_DIR, state, loader_words=words) as vm:
                vm.wait_for_log(HANDOVER, timeout=BOOT_SECONDS)
                screen = ui.Screen(vm, state)
                screen.wait_for(lambda image: ui.accent_pixels(image) > ui.ENOUGH_ACCENT,
                                "the flash utility", BOOT_SECONDS)
                screen.settle()
                self.shot(vm, state, "recovery")
                # No chooser in recovery: Esc asks at once, and Yes resets.
                self.step(vm, "esc")
                screen.wait_for(screen.dialog_shown, '"Do you want to leave RA Deziv 3?"')
                self.shot(vm, state, "recovery-leave")
                vm.press("ret")
                self.wait_for_starts(vm, 2, BOOT_SECONDS)
            self.assertIsNone(machine.flashed_image(state))


if __name__ == "__main__":
    unittest.main()
