#!/usr/bin/python3
"""Builds an HII package list with one simple-font package: a wide glyph (16 x 19 pixels) for each
double-width character that the given text files contain, rendered from a TrueType face.

The board's firmware font has narrow glyphs only; with these, the text screens can show Chinese,
Japanese and Korean texts, each character filling two cells.

usage: make_glyph_package.py FONT OUTPUT TEXT-FILE...
"""

import struct
import sys
import unicodedata

from PIL import Image, ImageDraw, ImageFont

PACKAGE_LIST_GUID = bytes.fromhex("c7a9e1f4b2d3495e8f61a0b7c4d2e953")
PACKAGE_TYPE_SIMPLE_FONTS = 0x07
PACKAGE_TYPE_END = 0xDF
PACKAGE_HEADER = struct.Struct("<I")
SIMPLE_FONT_COUNTS = struct.Struct("<HH")
GLYPH_HEIGHT = 19
GLYPH_COLUMN_BITS = 8
WIDE_GLYPH_WIDTH = 2 * GLYPH_COLUMN_BITS
GLYPH_WIDE = 0x02
WIDE_GLYPH_PAD = 3
WIDE_GLYPH_BYTES = 2 + 1 + 2 * GLYPH_HEIGHT + WIDE_GLYPH_PAD
FONT_PIXELS = 16
INK_THRESHOLD = 112
FIRST_NON_BMP = 0x10000


def WideCharacters(paths):
    found = set()
    for path in paths:
        with open(path, encoding="utf-8") as text:
            for character in text.read():
                if ord(character) < FIRST_NON_BMP and unicodedata.east_asian_width(character) in "WF":
                    found.add(character)
    return sorted(found)


def Render(font, character):
    """The glyph as 19 rows of 16 pixels, each row an int with bit 15 the leftmost pixel."""
    image = Image.new("L", (WIDE_GLYPH_WIDTH, GLYPH_HEIGHT), 0)
    ascent, descent = font.getmetrics()
    top = (GLYPH_HEIGHT - (ascent + descent)) // 2
    ImageDraw.Draw(image).text((0, top), character, fill=255, font=font)
    rows = []
    for y in range(GLYPH_HEIGHT):
        row = 0
        for x in range(WIDE_GLYPH_WIDTH):
            if image.getpixel((x, y)) >= INK_THRESHOLD:
                row |= 1 << (WIDE_GLYPH_WIDTH - 1 - x)
        rows.append(row)
    return rows


def WideGlyph(character, rows):
    left = bytes(row >> GLYPH_COLUMN_BITS for row in rows)
    right = bytes(row & 0xFF for row in rows)
    glyph = struct.pack("<HB", ord(character), GLYPH_WIDE) + left + right + bytes(WIDE_GLYPH_PAD)
    assert len(glyph) == WIDE_GLYPH_BYTES
    return glyph


def Package(package_type, body):
    return PACKAGE_HEADER.pack((PACKAGE_HEADER.size + len(body)) | (package_type << 24)) + body


def Main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    font_path, output, texts = sys.argv[1], sys.argv[2], sys.argv[3:]
    try:
        font = ImageFont.truetype(font_path, FONT_PIXELS, index=0)
        characters = WideCharacters(texts)
    except OSError as error:
        print(f"make_glyph_package: {error}", file=sys.stderr)
        return 1
    glyphs = b"".join(WideGlyph(c, Render(font, c)) for c in characters)
    fonts = Package(PACKAGE_TYPE_SIMPLE_FONTS, SIMPLE_FONT_COUNTS.pack(0, len(characters)) + glyphs)
    packages = fonts + Package(PACKAGE_TYPE_END, b"")
    package_list = PACKAGE_LIST_GUID + struct.pack("<I", 20 + len(packages)) + packages
    with open(output, "wb") as file:
        file.write(package_list)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
