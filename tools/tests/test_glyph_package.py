"""The glyph package builder: the double-width characters of the texts, each once, as wide glyphs
of a simple-font package that the HII database can read, and the Cyrillic letters as narrow ones."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILDER = os.path.join(TOOLS, "image", "make_glyph_package.py")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
WIDE_GLYPH_BYTES = 44
NARROW_GLYPH_BYTES = 22
GLYPH_ROWS = 19


def build(*texts):
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for index, text in enumerate(texts):
            path = os.path.join(folder, f"{index}.strings")
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
            paths.append(path)
        output = os.path.join(folder, "glyphs.hpk")
        subprocess.run([sys.executable, BUILDER, FONT, output, *paths], check=True)
        with open(output, "rb") as file:
            return file.read()


def glyphs(package_list):
    """({character: columns} of the narrow glyphs, {character: (left columns, right columns)} of
    the wide ones), checking every length on the way."""
    (list_length,) = struct.unpack_from("<I", package_list, 16)
    assert list_length == len(package_list)
    (header,) = struct.unpack_from("<I", package_list, 20)
    length, package_type = header & 0xFFFFFF, header >> 24
    assert package_type == 0x07
    narrow, wide = struct.unpack_from("<HH", package_list, 24)
    assert length == 8 + narrow * NARROW_GLYPH_BYTES + wide * WIDE_GLYPH_BYTES
    assert package_list[20 + length:] == struct.pack("<I", 4 | (0xDF << 24))
    narrow_glyphs = {}
    for index in range(narrow):
        at = 28 + index * NARROW_GLYPH_BYTES
        weight, attributes = struct.unpack_from("<HB", package_list, at)
        assert attributes == 0
        narrow_glyphs[chr(weight)] = package_list[at + 3:at + 3 + GLYPH_ROWS]
    wide_glyphs = {}
    for index in range(wide):
        at = 28 + narrow * NARROW_GLYPH_BYTES + index * WIDE_GLYPH_BYTES
        weight, attributes = struct.unpack_from("<HB", package_list, at)
        assert attributes == 0x02
        left = package_list[at + 3:at + 3 + GLYPH_ROWS]
        right = package_list[at + 3 + GLYPH_ROWS:at + 3 + 2 * GLYPH_ROWS]
        wide_glyphs[chr(weight)] = (left, right)
    return narrow_glyphs, wide_glyphs


@unittest.skipUnless(os.path.exists(FONT), "the TrueType face is not installed")
class GlyphPackage(unittest.TestCase):
    def test_each_double_width_character_gets_one_inked_glyph(self):
        _, wide = glyphs(build('Title = "启动菜单：Boot"\n', 'Title = "起動 부팅 启动"\n'))
        self.assertEqual(sorted(wide), sorted("启动菜单：起動부팅"))
        for left, right in wide.values():
            self.assertTrue(any(left) or any(right))

    def test_cyrillic_letters_get_narrow_glyphs_and_latin_ones_none(self):
        narrow, wide = glyphs(build('Name = "Démarrage ↑↓ Загрузка — меню"\n'))
        self.assertEqual(wide, {})
        self.assertEqual(sorted(narrow), sorted(set("Загрузкаменю—")))
        for columns in narrow.values():
            self.assertTrue(any(columns))


if __name__ == "__main__":
    unittest.main()
