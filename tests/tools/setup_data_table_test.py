"""A bad setup-data table stops the build with the file and line of the fault."""

import os
import struct
import subprocess
import tempfile
import unittest
import uuid

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "setup_data",
                    "build_setup_data.py")

GOOD = """\
[header]
formset-guid 7B59104A-C00D-4158-87FF-F04D6396A915
[screen-strings]
title 3
version 4
third-line 22
[formsets]
index guid class subclass package-length
0 00000000-0000-0000-0000-000000000000 0 0 -
1 7B59104A-C00D-4158-87FF-F04D6396A915 1 0 0
[pages]
index formset form title parent flags
0 0 0 0 0 0
[controls]
page type slot question width flags prompt help target-page mfg-default std-default
0 0 0 0 0 1 - - - - -
[variables]
slot name guid attributes store-id flags size
0 Setup EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 7 0 0x1000 455
[keyed]
code name guid flags
1 BootList 7C9CF522-1C62-48B9-A1F2-F50F3F4F3F08 1
"""


PLATFORM_FORMSET = uuid.UUID("7B59104A-C00D-4158-87FF-F04D6396A915").bytes_le
ZFAN_STORE = uuid.UUID("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9").bytes_le


def opcode(op, body, scope=False):
    return bytes([op, (2 + len(body)) | (0x80 if scope else 0)]) + body


def forms_package(forms, guid=PLATFORM_FORMSET):
    """A form set of `forms`, each (form id, [form ids it refers to]), with a store "ZFan"."""
    ifr = opcode(0x0E, guid + struct.pack("<HH", 2, 3), scope=True)
    ifr += opcode(0x26, struct.pack("<H16sIH", 9, ZFAN_STORE, 7, 34) + b"ZFan\0")
    for form_id, targets in forms:
        ifr += opcode(0x01, struct.pack("<HH", form_id, form_id % 100), scope=True)
        for target in targets:
            ifr += opcode(0x0F, struct.pack("<HHHHHBH", 5, 6, 0, 0, 0, 0, target))
        ifr += opcode(0x29, b"")
    ifr += opcode(0x29, b"")
    return struct.pack("<I", (4 + len(ifr)) | 0x02 << 24) + ifr


def build(text, forms=None):
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "setup.table")
        with open(table, "w", encoding="utf-8") as file:
            file.write(text)
        output = os.path.join(folder, "out")
        command = ["/usr/bin/python3", TOOL, table, output]
        if forms is not None:
            with open(os.path.join(folder, "forms"), "wb") as file:
                file.write(forms)
            command += ["--forms", os.path.join(folder, "forms")]
        result = subprocess.run(command, capture_output=True, text=True)
        image = b""
        if result.returncode == 0:
            with open(output, "rb") as file:
                image = file.read()
        return result.returncode, result.stderr.replace(table, "TABLE"), image


def pages(image):
    """(form id, title, own index, parent) of every page of an image."""
    page_list = struct.unpack_from("<I", image, 0x2C)[0]
    count = struct.unpack_from("<I", image, page_list)[0]
    offsets = struct.unpack_from(f"<{count}I", image, page_list + 4)
    return [struct.unpack_from("<HxxHHH", image, offset + 10) for offset in offsets]


def variable_names(image):
    variable_list = struct.unpack_from("<I", image, 0x34)[0]
    count = struct.unpack_from("<I", image, variable_list)[0]
    offsets = struct.unpack_from(f"<{count}I", image, variable_list + 4)
    return [image[variable_list + offset + 16:variable_list + offset + 96].decode("utf-16-le")
            .split("\0")[0] for offset in offsets]


class SetupDataTableTest(unittest.TestCase):
    def test_a_good_table_builds(self):
        self.assertEqual(build(GOOD)[:2], (0, ""))

    def test_the_forms_add_their_pages_and_stores(self):
        # Form 1 holds 2 and 3, form 3 holds 4; a reference to the first form or to itself
        # makes no parent.
        forms = forms_package([(1, [2, 3]), (2, [1, 2]), (3, [4]), (4, [])])
        code, message, image = build(GOOD, forms)
        self.assertEqual((code, message), (0, ""))
        self.assertEqual(pages(image), [(0, 0, 0, 0), (1, 1, 1, 0), (2, 2, 2, 1), (3, 3, 3, 1),
                                        (4, 4, 4, 3)])
        self.assertEqual(variable_names(image), ["Setup", "ZFan"])

    def test_forms_that_do_not_fit_the_table_stop_the_build(self):
        cases = [
            ("a reference to no form", forms_package([(1, [7])]), "does not exist"),
            ("a form twice", forms_package([(1, []), (1, [])]), "defined twice"),
            ("parents in a circle", forms_package([(1, []), (2, [3]), (3, [2])]), "circle"),
            ("another form set", forms_package([(1, [])], guid=bytes(16)), "form-set GUID"),
            ("not a forms package", b"\0\0\0\x04", "not a forms package"),
        ]
        for what, forms, reason in cases:
            with self.subTest(what):
                code, message, _ = build(GOOD, forms)
                self.assertEqual(code, 1)
                self.assertIn(reason, message)

    def test_faults_name_file_and_line(self):
        cases = [
            ("a slot out of order", GOOD.replace("\n0 Setup", "\n1 Setup"), 19, "out of order"),
            ("a bad GUID", GOOD.replace("EC87D643-EBA4", "EC87D643-XBA4"), 19, "not a GUID"),
            ("a name too long", GOOD.replace("Setup EC87", "S" * 40 + " EC87"), 19, "longer"),
            ("a missing variable", GOOD.replace("0 0 0 0 0 1 -", "0 0 3 0 0 1 -"), 16,
             "slot 3 does not exist"),
            ("a missing column", GOOD.replace("0 0 0 0 0 0\n", "0 0 0 0 0\n"), 13, "5 values"),
            ("two lists under one GUID", GOOD + "2 Exit 7C9CF522-1C62-48B9-A1F2-F50F3F4F3F08 1\n",
             23, "matched by GUID"),
            ("a value too wide", GOOD.replace("title 3", "title 70000"), 4, "16 bits"),
            ("an unknown section", GOOD + "[extra]\n", 23, "unknown section"),
        ]
        for what, text, line, reason in cases:
            with self.subTest(what):
                code, message, _ = build(text)
                self.assertEqual(code, 1)
                self.assertTrue(message.startswith(f"TABLE:{line}: "), message)
                self.assertIn(reason, message)


if __name__ == "__main__":
    unittest.main()
