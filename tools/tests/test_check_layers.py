"""The layer check: an include is judged by its path's first part, generated or not."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import check_layers  # noqa: E402


class IncludeFaults(unittest.TestCase):
    def test_includes_are_judged_by_their_layer(self):
        cases = [
            # (file, include, allowed)
            ("post/flow/post_screen.cpp", "browser/engine/hii_string.h", True),
            ("frontend/save_summary.cpp", "post/string_tokens.h", True),   # generated, lower
            ("post/boot/boot_menu.cpp", "driver/string_tokens.h", False),   # generated, higher
            ("post/boot/boot_menu.cpp", "frontend/no_such_header.h", False),
            ("gui/widgets/edit_box.cpp", "gui/widgets/edit_box.h", True),
            ("reference-board/forms/main_form.cpp", "uefi/base.h", True),
            ("reference-board/forms/main_form.cpp", "browser/string_tokens.h", False),
            ("tests/post/boot_menu_test.cpp", "driver/string_tokens.h", True),  # not a layer
        ]
        for name, include, allowed in cases:
            with self.subTest(f"{name} includes {include}"):
                text = f'// a file\n#include <cstdint>\n#include "{include}"\n'
                faults = check_layers.include_faults(name, text)
                if allowed:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1)
                    self.assertTrue(faults[0].startswith(f"{name}:3: "), faults[0])


if __name__ == "__main__":
    unittest.main()
