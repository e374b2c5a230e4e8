#!/usr/bin/python3
"""Builds an HII package list with one simple-font package: a wide glyph (16 x 19 pixels) for each
double-width character that the given text files contain, and a narrow one (8 x 19) for each of
their Cyrillic and Greek letters, dashes and quotation marks, rendered from a TrueType face.

The board's firmware font has narrow glyphs for Latin text only; with these, the text screens can
show Russian, Chinese, Japanese and Korean texts, a wide character filling two cells.

usage: make_glyph_package.py FONT OUTPUT TEXT-FILE...
"""

import math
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
NARROW_GLYPH_WIDTH = GLYPH_COLUMN_BITS
NARROW_GLYPH_BYTES = 2 + 1 + GLYPH_HEIGHT
FONT_PIXELS = 16
# The firmware font's capitals are 12 pixels high, standing on row 15 of the cell.
NARROW_FONT_PIXELS = 16
NARROW_BASELINE = 15
# What the firmware's own font lacks and a narrow cell holds: Greek and Cyrillic letters, the
# dashes and the quotation marks.
NARROW_CHARACTERS = set(range(0x0370, 0x0530)) | set(range(0x2010, 0x2020))
INK_THRESHOLD = 112
FIRST_NON_BMP = 0x10000


def Characters(paths):
    """The wide and the narrow characters that the texts hold, each sorted."""
    wide = set()
    narrow = set()
    for path in paths:
        with open(path, encoding="utf-8") as text:
            for character in text.read():
                if ord(character) < FIRST_NON_BMP and unicodedata.east_asian_width(character) in "WF":
                    wide.add(character)
                elif ord(character) in NARROW_CHARACTERS:
                    narrow.add(character)
    return sorted(wide), sorted(narrow)


def Rows(image):
    """19 rows of the image's ink, each row an int with its top bit the leftmost pixel."""
    rows = []
    for y in range(GLYPH_HEIGHT):
        row = 0
        for x in range(image.width):
            if image.getpixel((x, y)) >= INK_THRESHOLD:
                row |= 1 << (image.width - 1 - x)
        rows.append(row)
    return rows


def Render(font, character):
    """A wide glyph, its face centred in the cell's height."""
    image = Image.new("L", (WIDE_GLYPH_WIDTH, GLYPH_HEIGHT), 0)
    ascent, descent = font.getmetrics()
    top = (GLYPH_HEIGHT - (ascent + descent)) // 2
    ImageDraw.Draw(image).text((0, top), character, fill=255, font=font)
    return Rows(image)


def RenderNarrow(font, character):
    """A narrow glyph on the firmware font's baseline, narrowed to the cell when broader."""
    width = max(NARROW_GLYPH_WIDTH, math.ceil(font.getlength(character)))
    image = Image.new("L", (width, GLYPH_HEIGHT), 0)
    ImageDraw.Draw(image).text((0, NARROW_BASELINE), character, fill=255, font=font, anchor="ls")
    if width > NARROW_GLYPH_WIDTH:
        image = image.resize((NARROW_GLYPH_WIDTH, GLYPH_HEIGHT), Image.LANCZOS)
    return Rows(image)


def NarrowGlyph(character, rows):
    glyph = struct.pack("<HB", ord(character), 0) + bytes(rows)
    assert len(glyph) == NARROW_GLYPH_BYTES
    return glyph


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
        narrow_font = ImageFont.truetype(font_path, NARROW_FONT_PIXELS, index=0)
        wide, narrow = Characters(texts)
    except OSError as error:
        print(f"make_glyph_package: {error}", file=sys.stderr)
        return 1
    # The package holds the narrow glyphs first, then the wide ones.
    glyphs = b"".join(NarrowGlyph(c, RenderNarrow(narrow_font, c)) for c in narrow)
    glyphs += b"".join(WideGlyph(c, Render(font, c)) for c in wide)
    fonts = Package(PACKAGE_TYPE_SIMPLE_FONTS,
                    SIMPLE_FONT_COUNTS.pack(len(narrow), len(wide)) + glyphs)
    packages = fonts + Package(PACKAGE_TYPE_END, b"")
    package_list = PACKAGE_LIST_GUID + struct.pack("<I", 20 + len(packages)) + packages
    with open(output, "wb") as file:
        file.write(package_list)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
