"""The artwork builders: the image set renders every id of its table at its size, variants come
from one template, mistakes in a table stop the build, and the board's table holds every image
that the product names."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import uuid

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(TOOLS)
sys.path.insert(0, os.path.join(TOOLS, "artwork"))

import build_image_set  # noqa: E402

IMAGE_SET = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"
BOARD_TABLE = os.path.join(REPO, "reference-board", "artwork", "artwork.table")
BOARD_SVG = os.path.join(REPO, "reference-board", "artwork", "svg")
PRODUCT_FOLDERS = ["browser", "post", "gui", "frontend", "netupdate", "driver"]
NAMED_IMAGE = re.compile(r"constexpr\s+uint16_t\s+k\w*Image\w*\s*=\s*(\d+)\s*;")

SWATCH = """<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">
  <rect width="100%" height="100%" fill="${fill}"/></svg>
"""


def read_archive(data):
    signature, version, count, image_set = struct.unpack_from("<4sHH16s", data)
    entries = [struct.unpack_from("<HHII", data, 24 + 12 * i) for i in range(count)]
    images = {image_id: data[offset:offset + size] for image_id, _, offset, size in entries}
    return signature, version, str(uuid.UUID(bytes_le=image_set)).upper(), images


def png_size(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack_from(">II", png, 16)


class ImageSet(unittest.TestCase):
    def build(self, table_text, templates):
        work = tempfile.mkdtemp()
        svg_dir = os.path.join(work, "svg")
        os.mkdir(svg_dir)
        with open(os.path.join(svg_dir, "glyphs.svg"), "w") as glyphs:
            glyphs.write("")
        for name, text in templates.items():
            with open(os.path.join(svg_dir, name + ".svg"), "w") as svg:
                svg.write(text)
        table = os.path.join(work, "artwork.table")
        with open(table, "w") as out:
            out.write(table_text)
        output = os.path.join(work, "images.bin")
        result = subprocess.run([sys.executable, build_image_set.__file__, "--table", table,
                                 "--svg-dir", svg_dir, "--image-set", IMAGE_SET,
                                 "--output", output], capture_output=True, text=True)
        if result.returncode != 0:
            return None, result.stderr
        with open(output, "rb") as archive:
            return read_archive(archive.read()), ""

    def test_a_range_renders_one_variant_per_id_at_its_size(self):
        built, error = self.build(
            "colour dark #102030\n"
            "template swatch fill={dark}\n"
            "# three states, each a different colour\n"
            "7-9 swatch 12x5 \\\n"
            "    fill={pick(i,dark,'#FF0000','#00FF00')}\n"
            "3 swatch 4x4\n",
            {"swatch": SWATCH})
        self.assertEqual(error, "")
        signature, version, image_set, images = built
        self.assertEqual((signature, version, image_set), (b"FIMS", 1, IMAGE_SET))
        self.assertEqual(sorted(images), [3, 7, 8, 9])
        self.assertEqual(png_size(images[8]), (12, 5))
        self.assertEqual(png_size(images[3]), (4, 4))
        self.assertEqual(len({images[7], images[8], images[9]}), 3)

    def test_a_mistake_in_the_table_stops_the_build(self):
        cases = {
            "listed twice": "template swatch fill=red\n1-3 swatch 2x2\n3 swatch 2x2\n",
            "undeclared template": "5 circle 2x2\n",
            "missing parameter": "template swatch\n1 swatch 2x2\n",
            "bad expression": "template swatch fill={nothing+1}\n1 swatch 2x2\n",
        }
        for what, table in cases.items():
            built, error = self.build(table, {"swatch": SWATCH})
            self.assertIsNone(built, what)
            self.assertIn("build_image_set:", error, what)


class BoardArtwork(unittest.TestCase):
    def test_every_image_the_product_names_is_in_the_board_table(self):
        _, _, images = build_image_set.read_table(BOARD_TABLE)
        ids = set()
        for first, last, *_ in images:
            ids.update(range(first, last + 1))
        named = {}
        for folder in PRODUCT_FOLDERS:
            for root, _, files in os.walk(os.path.join(REPO, folder)):
                for name in files:
                    if not name.endswith((".h", ".cpp")):
                        continue
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as source:
                        for match in NAMED_IMAGE.finditer(source.read()):
                            named.setdefault(int(match.group(1)), path)
        missing = {image: path for image, path in named.items() if image not in ids}
        self.assertEqual(missing, {})
        # Both frame series are whole.
        for first in (2385, 2415):
            self.assertTrue(set(range(first, first + 28)) <= ids, first)

    def test_every_template_of_the_board_table_exists(self):
        _, templates, images = build_image_set.read_table(BOARD_TABLE)
        for name in set(templates) | {image[2] for image in images}:
            self.assertTrue(os.path.exists(os.path.join(BOARD_SVG, name + ".svg")), name)


if __name__ == "__main__":
    unittest.main()
