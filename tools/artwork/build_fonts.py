#!/usr/bin/python3
"""Subsets the board's fonts to the ranges of their table and the characters of the string tables.

Writes one TrueType file per font, named after its GUID, into the output folder. The source font
is found through the Debian package that installs it. Fails, naming the characters, when a source
font lacks a character that a string table needs.
"""

import argparse
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


class TableError(Exception):
    pass


def read_table(path):
    fonts, ranges = [], []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "font" and len(words) == 5:
                fonts.append((words[1].upper(), words[2], words[3], int(words[4])))
            elif words[0] == "range" and len(words) == 3:
                ranges.append((int(words[1], 16), int(words[2], 16)))
            else:
                raise TableError(f"{path}:{number}: expected 'font' or 'range'")
    return fonts, ranges


def package_file(package, name):
    listing = subprocess.run(["dpkg", "-L", package], check=True, capture_output=True, text=True)
    for path in listing.stdout.splitlines():
        if os.path.basename(path) == name and os.path.isfile(path):
            return path
    raise TableError(f"package {package} installs no file {name}")


def string_characters(files):
    characters = set()
    for name in files:
        with open(name, encoding="utf-8") as strings:
            characters.update(ord(c) for c in strings.read() if c >= " ")
    return characters


def build(table, string_files, output_dir):
    fonts, ranges = read_table(table)
    needed = string_characters(string_files)
    kept = set(needed)
    for first, last in ranges:
        kept.update(range(first, last + 1))
    os.makedirs(output_dir, exist_ok=True)
    for guid, package, file_name, face in fonts:
        source = package_file(package, file_name)
        font = TTFont(source, fontNumber=face)
        present = set(font.getBestCmap())
        missing = sorted(needed - present)
        if missing:
            shown = " ".join(f"U+{c:04X} {chr(c)!r}" for c in missing[:20])
            raise TableError(f"{file_name} face {face} lacks {len(missing)} characters the "
                             f"strings use: {shown}")
        options = subset.Options()
        options.hinting = False
        options.glyph_names = False
        options.name_IDs = [1, 2, 4]
        options.notdef_outline = True
        options.drop_tables += ["FFTM"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(kept & present))
        subsetter.subset(font)
        font.save(os.path.join(output_dir, f"{guid}.ttf"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("strings", nargs="*", help="string tables whose characters are kept")
    arguments = parser.parse_args()
    try:
        build(arguments.table, arguments.strings, arguments.output_dir)
    except (TableError, OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"build_fonts: {error}")


if __name__ == "__main__":
    main()
