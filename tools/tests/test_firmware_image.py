"""The firmware file and volume builders, and the volume check over UEFIExtract."""

import contextlib
import io
import os
import shutil
import tempfile
import unittest
import uuid

import firmware_fixture as fixture
import check_volume
import make_ffs
import make_fv

DRIVER_GUID = "1C6B2FAF-4B6A-4F3E-9E5D-2A7C0D9B8E11"
SETUP_DATA_GUID = "FE612B72-203C-47B1-8560-A66D946EB371"
EFI_SECTION_GUID_DEFINED = 0x02
EFI_SECTION_PE32 = 0x10
EFI_SECTION_DXE_DEPEX = 0x13
EFI_SECTION_USER_INTERFACE = 0x15
EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18
EFI_SECTION_RAW = 0x19


def quietly(call, *arguments):
    """Runs a tool's main with its complaints captured; returns the exit code."""
    with contextlib.redirect_stderr(io.StringIO()):
        return call(*arguments)


class Workspace(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.pe = self.write("driver.efi", fixture.tiny_pe32_plus())
        # Odd lengths, so that alignment padding shows between sections and between files.
        self.setup_data = self.write("setup.bin", uuid.UUID(SETUP_DATA_GUID).bytes_le + b"tables!")
        self.raw = self.write("raw.bin", b"\x01\x02\x03")

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as output:
            output.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as source:
            return source.read()

    def driver_file(self, name, *extra):
        arguments = ["--output", self.path(name), "--type", "driver", "--guid", DRIVER_GUID,
                     "--depex-true", "--pe32", self.pe, "--freeform", SETUP_DATA_GUID,
                     self.setup_data, "--raw", self.raw, "--ui", "Foyer", *extra]
        self.assertEqual(make_ffs.main(arguments), 0)
        return self.path(name)

    def volume(self, name, *files):
        self.assertEqual(make_fv.main(["--output", self.path(name), *files]), 0)
        return self.path(name)


class FirmwareFile(Workspace):
    def test_sections_come_in_command_line_order(self):
        name, file_type, sections = fixture.read_file(self.read(
            os.path.basename(self.driver_file("plain.ffs"))))
        self.assertEqual((name, file_type), (uuid.UUID(DRIVER_GUID), 0x07))
        self.assertEqual([kind for kind, _ in sections],
                         [EFI_SECTION_DXE_DEPEX, EFI_SECTION_PE32,
                          EFI_SECTION_FREEFORM_SUBTYPE_GUID, EFI_SECTION_RAW,
                          EFI_SECTION_USER_INTERFACE])
        bodies = dict(sections)
        self.assertEqual(bodies[EFI_SECTION_DXE_DEPEX], b"\x06\x08")  # TRUE, END
        self.assertEqual(bodies[EFI_SECTION_PE32], fixture.tiny_pe32_plus())
        self.assertEqual(bodies[EFI_SECTION_FREEFORM_SUBTYPE_GUID],
                         uuid.UUID(SETUP_DATA_GUID).bytes_le + self.read("setup.bin"))
        self.assertEqual(bodies[EFI_SECTION_RAW], b"\x01\x02\x03")
        self.assertEqual(bodies[EFI_SECTION_USER_INTERFACE], "Foyer\0".encode("utf-16-le"))

    def test_lzma_wraps_the_data_sections_and_leaves_depex_and_name_outside(self):
        _, _, sections = fixture.read_file(self.read(
            os.path.basename(self.driver_file("packed.ffs", "--lzma"))))
        self.assertEqual([kind for kind, _ in sections],
                         [EFI_SECTION_DXE_DEPEX, EFI_SECTION_GUID_DEFINED,
                          EFI_SECTION_USER_INTERFACE])
        inner = fixture.read_sections(fixture.read_guided_lzma(sections[1][1]))
        self.assertEqual([kind for kind, _ in inner],
                         [EFI_SECTION_PE32, EFI_SECTION_FREEFORM_SUBTYPE_GUID, EFI_SECTION_RAW])
        self.assertEqual(inner[0][1], fixture.tiny_pe32_plus())

    def test_file_types(self):
        for kind, code in [("application", 0x09), ("freeform", 0x02), ("raw", 0x01)]:
            with self.subTest(kind):
                output = self.path(kind + ".ffs")
                self.assertEqual(make_ffs.main(["--output", output, "--type", kind, "--guid",
                                                DRIVER_GUID, "--raw", self.raw]), 0)
                self.assertEqual(fixture.read_file(self.read(kind + ".ffs"))[1], code)

    def test_refusals(self):
        cases = [
            ("nothing to compress", ["--ui", "Foyer", "--lzma"]),
            ("missing input", ["--pe32", self.path("absent.efi")]),
            ("bad GUID", ["--freeform", "not-a-guid", self.raw]),
        ]
        for what, extra in cases:
            with self.subTest(what):
                output = self.path("refused.ffs")
                self.assertEqual(quietly(make_ffs.main, ["--output", output, "--type", "driver",
                                                         "--guid", DRIVER_GUID, *extra]), 1)
                self.assertFalse(os.path.exists(output))


class Volume(Workspace):
    def test_files_are_aligned_and_the_rest_is_erased(self):
        first = self.driver_file("first.ffs", "--lzma")
        second = self.path("second.ffs")
        make_ffs.main(["--output", second, "--type", "application", "--guid",
                       "2D7C3EB0-5C7B-4A4F-8F6E-3B8D1EAC9F22", "--pe32", self.pe, "--ui", "Tool"])
        files = fixture.read_volume(self.read(os.path.basename(self.volume("two.fv", first,
                                                                           second))))
        self.assertEqual([(name, kind) for name, kind, _ in files],
                         [(uuid.UUID(DRIVER_GUID), 0x07),
                          (uuid.UUID("2D7C3EB0-5C7B-4A4F-8F6E-3B8D1EAC9F22"), 0x09)])

    def test_a_volume_fills_whole_blocks(self):
        big = self.write("big.bin", bytes(4096 * 2))
        make_ffs.main(["--output", self.path("big.ffs"), "--type", "freeform", "--guid",
                       DRIVER_GUID, "--raw", big])
        data = self.read(os.path.basename(self.volume("big.fv", self.path("big.ffs"))))
        self.assertEqual(len(data), 4096 * 3)
        fixture.read_volume(data)

    def test_free_space_is_none_or_room_for_a_file_header(self):
        # 72 bytes of volume header, 24 of file header, 4 of section header: a raw payload of
        # 4096 - 100 - 12 bytes leaves 12 bytes of a block, too few for a file header.
        payload = self.write("tight.bin", bytes(4096 - 100 - 12))
        make_ffs.main(["--output", self.path("tight.ffs"), "--type", "freeform", "--guid",
                       DRIVER_GUID, "--raw", payload])
        data = self.read(os.path.basename(self.volume("tight.fv", self.path("tight.ffs"))))
        self.assertEqual(len(data), 4096 * 2)
        fixture.read_volume(data)

    def test_a_file_cut_short_is_refused(self):
        whole = self.read(os.path.basename(self.driver_file("whole.ffs")))
        cut = self.write("cut.ffs", whole[:-3])
        self.assertEqual(quietly(make_fv.main, ["--output", self.path("cut.fv"), cut]), 1)


@unittest.skipIf(shutil.which("UEFIExtract") is None, "UEFIExtract (uefitool-cli) is missing")
class VolumeCheck(Workspace):
    def setUp(self):
        super().setUp()
        self.good = self.read(os.path.basename(
            self.volume("good.fv", self.driver_file("driver.ffs", "--lzma"))))

    def corrupted(self, offset, value):
        data = bytearray(self.good)
        data[offset] = value
        return self.write("bad.fv", bytes(data))

    def test_a_sound_volume_passes(self):
        self.assertEqual(check_volume.check_volume(self.path("good.fv")), [])
        self.assertEqual(check_volume.main([self.path("good.fv")]), 0)

    def test_each_corruption_is_named(self):
        header = 72  # the driver file's offset in the volume
        cases = [
            ("volume checksum", 50, 0x00, "volume header checksum is invalid"),
            ("volume length", 33, 0x00, "states"),
            ("file header checksum", header + 16, 0x00, "invalid header checksum"),
            ("file data checksum", header + 17, 0x00, "invalid data checksum"),
            ("file state", header + 23, 0xFC, "state 0xfc"),
            ("compressed data", header + 24 + 8 + 24 + 40, 0x00, "decompression failed"),
            ("free space", len(self.good) - 1, 0x00, "free space"),
        ]
        for what, offset, value, fragment in cases:
            with self.subTest(what):
                complaints = check_volume.check_volume(self.corrupted(offset, value))
                self.assertTrue(any(fragment in complaint for complaint in complaints),
                                complaints)
                self.assertEqual(quietly(check_volume.main, [self.path("bad.fv")]), 1)


if __name__ == "__main__":
    unittest.main()
