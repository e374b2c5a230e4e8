#!/usr/bin/python3
"""Renders the board's artwork table into the image set that the image provider serves.

The table names the theme's colours, each SVG template's parameters with their defaults, and the
images: an id or a range of ids, a template, a size and the parameters that differ. Words are
split at blanks ("\\ " keeps a blank in a word); a line that ends in a backslash goes on on the
next. A value in braces is a Python expression over the other parameters, `width`, `height` and
`i` (the member's index within its range), so frames and state variants come from one template.
Every image is rendered to PNG by rsvg-convert and packed into one archive:

    header   u32 signature "FIMS", u16 version, u16 count, 16-byte image-set GUID
    entries  count x {u16 id, u16 reserved, u32 offset, u32 size}, ids ascending
    data     the PNG files, each 8-aligned; offsets count from the archive's start
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import uuid

SIGNATURE = b"FIMS"
VERSION = 1
HEADER = struct.Struct("<4sHH16s")
ENTRY = struct.Struct("<HHII")
DATA_ALIGNMENT = 8
EXPRESSION = re.compile(r"\{([^{}]+)\}")


class TableError(Exception):
    pass


def pick(index, *choices):
    """The choice for `index`, the last one repeating."""
    return choices[min(int(index), len(choices) - 1)]


def number_or_text(text):
    try:
        value = float(text)
    except ValueError:
        return text
    return int(value) if value.is_integer() else value


class Parameters:
    """Parameter values, resolved on demand so that defaults may refer to overrides."""

    def __init__(self, raw, where):
        self.raw = raw
        self.where = where
        self.done = {}
        self.busy = set()

    def __getitem__(self, name):
        if name in self.done:
            return self.done[name]
        if name in ("pick", "abs", "min", "max", "round", "int"):
            return {"pick": pick, "abs": abs, "min": min, "max": max, "round": round,
                    "int": int}[name]
        if name not in self.raw:
            raise KeyError(name)
        if name in self.busy:
            raise TableError(f"{self.where}: parameter {name} refers to itself")
        self.busy.add(name)
        text = EXPRESSION.sub(lambda m: self.evaluate(m.group(1)), self.raw[name])
        self.busy.discard(name)
        self.done[name] = number_or_text(text)
        return self.done[name]

    def evaluate(self, expression):
        try:
            value = eval(expression, {"__builtins__": {}}, self)  # noqa: S307 - our own table
        except TableError:
            raise
        except Exception as error:
            raise TableError(f"{self.where}: {{{expression}}}: {error}") from None
        if isinstance(value, float):
            return f"{value:.3f}".rstrip("0").rstrip(".")
        return str(value)

    def text(self, name):
        value = self[name]
        return str(value)


def parse_assignments(words, where):
    values = {}
    for word in words:
        name, equals, value = word.partition("=")
        if not equals or not name:
            raise TableError(f"{where}: '{word}' is not name=value")
        values[name] = value
    return values


WORD_BREAK = re.compile(r"(?<!\\)\s+")


def split_words(line):
    """Words split at blanks; a backslash before a blank keeps it inside the word."""
    return [word.replace("\\ ", " ") for word in WORD_BREAK.split(line.strip()) if word]


def logical_lines(lines):
    """Lines with their first line number; a line ending in a backslash goes on on the next."""
    pending, first = "", 0
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\n")
        if not pending:
            first = number
        if line.endswith("\\") and not line.lstrip().startswith("#"):
            pending += line[:-1] + " "
            continue
        yield first, pending + line
        pending = ""
    if pending:
        yield first, pending


def read_table(path):
    theme, templates, images = {}, {}, []
    with open(path, encoding="utf-8") as table:
        for number, line in logical_lines(table):
            where = f"{path}:{number}"
            if line.lstrip().startswith("#"):
                continue
            words = split_words(line)
            if not words:
                continue
            if words[0] == "colour" and len(words) == 3:
                theme[words[1]] = words[2]
            elif words[0] == "template" and len(words) >= 2:
                templates[words[1]] = parse_assignments(words[2:], where)
            else:
                if len(words) < 3:
                    raise TableError(f"{where}: expected ids, template and size")
                first, _, last = words[0].partition("-")
                first, last = int(first), int(last or first)
                width, x, height = words[2].partition("x")
                if not x or last < first:
                    raise TableError(f"{where}: bad ids or size")
                if words[1] not in templates:
                    raise TableError(f"{where}: template {words[1]} is not declared")
                images.append((first, last, words[1], int(width), int(height),
                               parse_assignments(words[3:], where), where))
    return theme, templates, images


def render(svg_text, width, height, work, rsvg):
    source = os.path.join(work, "image.svg")
    target = os.path.join(work, "image.png")
    with open(source, "w", encoding="utf-8") as out:
        out.write(svg_text)
    subprocess.run([rsvg, "--width", str(width), "--height", str(height), "--format", "png",
                    "--output", target, source], check=True)
    with open(target, "rb") as png:
        return png.read()


PLACEHOLDER = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}")


def fill_template(template_text, parameters, where):
    def value(match):
        try:
            return parameters.text(match.group(1))
        except KeyError:
            raise TableError(f"{where}: the template needs {match.group(1)}") from None

    return PLACEHOLDER.sub(value, template_text)


def build(table_path, svg_dir, image_set, output, rsvg, png_dir):
    theme, templates, images = read_table(table_path)
    with open(os.path.join(svg_dir, "glyphs.svg"), encoding="utf-8") as glyphs_file:
        glyphs = glyphs_file.read()
    glyphs = re.sub(r"<!--.*?-->", "", glyphs, flags=re.S)
    sources = {}
    rendered = {}
    with tempfile.TemporaryDirectory() as work:
        for first, last, template, width, height, overrides, where in images:
            if template not in sources:
                with open(os.path.join(svg_dir, template + ".svg"), encoding="utf-8") as svg:
                    sources[template] = svg.read()
            for image_id in range(first, last + 1):
                if image_id in rendered:
                    raise TableError(f"{where}: image {image_id} is listed twice")
                raw = dict(theme)
                raw.update(templates[template])
                raw.update(overrides)
                raw.update({"width": str(width), "height": str(height),
                            "i": str(image_id - first), "id": str(image_id)})
                parameters = Parameters(raw, f"{where} (image {image_id})")
                parameters.done["glyphs"] = glyphs
                svg_text = fill_template(sources[template], parameters, where)
                rendered[image_id] = render(svg_text, width, height, work, rsvg)
                if png_dir:
                    with open(os.path.join(png_dir, f"{image_id}.png"), "wb") as copy:
                        copy.write(rendered[image_id])

    ids = sorted(rendered)
    offset = HEADER.size + ENTRY.size * len(ids)
    entries, blobs = [], []
    for image_id in ids:
        padding = -offset % DATA_ALIGNMENT
        blobs.append(b"\0" * padding)
        offset += padding
        entries.append(ENTRY.pack(image_id, 0, offset, len(rendered[image_id])))
        blobs.append(rendered[image_id])
        offset += len(rendered[image_id])
    archive = HEADER.pack(SIGNATURE, VERSION, len(ids), uuid.UUID(image_set).bytes_le)
    archive += b"".join(entries) + b"".join(blobs)
    with open(output, "wb") as out:
        out.write(archive)


LOGO_TEMPLATE = "logo"
LOGO_SIZE = (640, 240)
# The text POST screen's image: the logo small, above the messages, five text rows high.
POST_IMAGE_SIZE = (256, 96)


def build_logo(table_path, svg_dir, output, rsvg, size=LOGO_SIZE):
    """The POST logo: the logo template as a 24-bit BMP, the format POST decodes, drawn at its
    own size and then scaled to `size`."""
    from PIL import Image  # only the logo needs it

    theme, templates, _ = read_table(table_path)
    raw = dict(theme)
    raw.update(templates.get(LOGO_TEMPLATE, {}))
    width, height = LOGO_SIZE
    raw.update({"width": str(width), "height": str(height), "i": "0", "id": "0"})
    with open(os.path.join(svg_dir, LOGO_TEMPLATE + ".svg"), encoding="utf-8") as svg:
        svg_text = fill_template(svg.read(), Parameters(raw, "logo"), "logo")
    with tempfile.TemporaryDirectory() as work:
        png = render(svg_text, width, height, work, rsvg)
        png_path = os.path.join(work, "logo.png")
        with open(png_path, "wb") as out:
            out.write(png)
        image = Image.open(png_path).convert("RGB")
        if size != LOGO_SIZE:
            image = image.resize(size, Image.LANCZOS)
        image.save(output, format="BMP")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--svg-dir", required=True)
    parser.add_argument("--image-set", help="the image set's GUID")
    parser.add_argument("--output", help="the archive to write")
    parser.add_argument("--logo", help="write the POST logo as a BMP here instead")
    parser.add_argument("--post-image", action="store_true",
                        help="with --logo: the text POST screen's small image instead")
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--png-dir", help="also write each image as <id>.png here")
    arguments = parser.parse_args()
    if arguments.png_dir:
        os.makedirs(arguments.png_dir, exist_ok=True)
    try:
        if arguments.logo:
            build_logo(arguments.table, arguments.svg_dir, arguments.logo, arguments.rsvg,
                       POST_IMAGE_SIZE if arguments.post_image else LOGO_SIZE)
            return
        if not arguments.image_set or not arguments.output:
            parser.error("--image-set and --output are needed for the image set")
        build(arguments.table, arguments.svg_dir, arguments.image_set, arguments.output,
              arguments.rsvg, arguments.png_dir)
    except (TableError, OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"build_image_set: {error}")


if __name__ == "__main__":
    main()
