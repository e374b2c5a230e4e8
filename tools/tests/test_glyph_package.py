"""The wide-glyph package builder: the double-width characters of the texts, each once, as wide
glyphs of a simple-font package that the HII database can read."""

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


def wide_glyphs(package_list):
    """{character: (left columns, right columns)}, checking every length on the way."""
    (list_length,) = struct.unpack_from("<I", package_list, 16)
    assert list_length == len(package_list)
    (header,) = struct.unpack_from("<I", package_list, 20)
    length, package_type = header & 0xFFFFFF, header >> 24
    assert package_type == 0x07
    narrow, wide = struct.unpack_from("<HH", package_list, 24)
    assert narrow == 0 and length == 8 + wide * WIDE_GLYPH_BYTES
    assert package_list[20 + length:] == struct.pack("<I", 4 | (0xDF << 24))
    glyphs = {}
    for index in range(wide):
        at = 28 + index * WIDE_GLYPH_BYTES
        weight, attributes = struct.unpack_from("<HB", package_list, at)
        assert attributes == 0x02
        left = package_list[at + 3:at + 3 + GLYPH_ROWS]
        right = package_list[at + 3 + GLYPH_ROWS:at + 3 + 2 * GLYPH_ROWS]
        glyphs[chr(weight)] = (left, right)
    return glyphs


@unittest.skipUnless(os.path.exists(FONT), "the TrueType face is not installed")
class GlyphPackage(unittest.TestCase):
    def test_each_double_width_character_gets_one_inked_glyph(self):
        glyphs = wide_glyphs(build('Title = "启动菜单：Boot"\n', 'Title = "起動 부팅 启动"\n'))
        self.assertEqual(sorted(glyphs), sorted("启动菜单：起動부팅"))
        for left, right in glyphs.values():
            self.assertTrue(any(left) or any(right))

    def test_narrow_texts_give_an_empty_package(self):
        self.assertEqual(wide_glyphs(build('Name = "Démarrage ↑↓ Загрузка"\n')), {})


if __name__ == "__main__":
    unittest.main()
