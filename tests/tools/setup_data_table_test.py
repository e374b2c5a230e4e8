"""A bad setup-data table stops the build with the file and line of the fault."""

import os
import subprocess
import tempfile
import unittest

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


def build(text):
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "setup.table")
        with open(table, "w", encoding="utf-8") as file:
            file.write(text)
        result = subprocess.run(["/usr/bin/python3", TOOL, table, os.path.join(folder, "out")],
                                capture_output=True, text=True)
        return result.returncode, result.stderr.replace(table, "TABLE")


class SetupDataTableTest(unittest.TestCase):
    def test_a_good_table_builds(self):
        self.assertEqual(build(GOOD), (0, ""))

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
                code, message = build(text)
                self.assertEqual(code, 1)
                self.assertTrue(message.startswith(f"TABLE:{line}: "), message)
                self.assertIn(reason, message)


if __name__ == "__main__":
    unittest.main()
