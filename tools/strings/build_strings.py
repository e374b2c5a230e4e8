#!/usr/bin/python3
"""Builds the driver's string package from one source file per language.

A source file is named after its language tag (``en-US.strings``, ``chs.strings``) and holds
UTF-8 lines of the form

    # A comment line.
    VersionLine = 4 "Version %x.%02x.%04x. Copyright (C) %04x Foyer"   # a trailing comment
    KeyLegend = 151 "Enter: Select\\r\\n"
                    "ESC: Exit"

The first file given is the master: its lines carry the fixed numeric id of every name. The other
files repeat names of the master, without ids, with their own texts; a name they leave out is
simply absent from that language. The master may also group its names under headings of the
form ``[post]``: the names under a heading belong to that layer of the code, whose own token
header names them. The other files need no headings, since a name keeps its layer in every
language. Adjacent quoted pieces, also on indented lines that follow, are
joined into one text. Inside quotes, ``\\n`` is a line feed, ``\\r`` a carriage return, ``\\"`` a
quote, ``\\\\`` a backslash, and ``\\x1b[`` stays in the stored text as those five characters: it
is the textual form of a colour escape that the driver's text printer recognises. Any other
backslash is an error.

Every file must give ``LanguageName``, the language's own name; its id becomes the LanguageName
of that language's package. A translation whose printf-style directives differ from the
master's (the same directives, flags and widths, in the same order) fails the build, as do a
name unknown to the master, a duplicate name or id, and a line that does not parse. Errors are
reported as ``file:line: message``.

Outputs: the HII package list (one string package per language, in the order of the files, then
the end package) and C++ headers of ``enum ... : uint16_t`` that name the ids: one header of all
of them (``--header``), or one per layer (``--layer-header post=PATH``), where every name must
stand under the heading of a layer given and the enumeration of ``post`` is ``PostStringToken``.
"""

import argparse
import os
import re
import struct
import sys
import uuid

# The GUID of the driver's own HII package list. Chosen once at random; it names our strings.
FOYER_STRINGS_PACKAGE_LIST_GUID = uuid.UUID("6d3a51c4-9f0e-4b8a-a2d7-3c61e85f04b9")

LANGUAGE_NAME_TOKEN = "LanguageName"
SOURCE_SUFFIX = ".strings"
MAX_STRING_ID = 0xFFFF

# HII package layouts, from the HII chapter of the UEFI standard.
EFI_HII_PACKAGE_STRINGS = 0x04
EFI_HII_PACKAGE_END = 0xDF
PACKAGE_LIST_HEADER = struct.Struct("<16sI")         # PackageListGuid, PackageLength
PACKAGE_HEADER = struct.Struct("<I")                 # Length:24, Type:8
STRING_PACKAGE_FIXED = struct.Struct("<III32sH")     # Header, HdrSize, StringInfoOffset,
                                                     # LanguageWindow[16], LanguageName
MAX_PACKAGE_LENGTH = (1 << 24) - 1
SIBT_END = 0x00
SIBT_STRING_UCS2 = 0x14
SIBT_SKIP2 = 0x21
SIBT_SKIP1 = 0x22
MAX_SKIP1 = 0xFF

NAME_PATTERN = re.compile(r"[A-Z][A-Za-z0-9]*\Z")
LANGUAGE_TAG_PATTERN = re.compile(r"[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*\Z")
LAYER_HEADING_PATTERN = re.compile(r"\[(?P<layer>[a-z][a-z0-9]*)\]\Z")
ENTRY_PATTERN = re.compile(r"(?P<name>\S+?)\s*=\s*(?:(?P<id>[0-9]+)\s+)?(?P<rest>\".*)\Z")

# The conversions of the firmware's print functions: flags, width or '*', precision, size
# prefixes, then the conversion letter. "%%" is a literal percent sign.
DIRECTIVE_PATTERN = re.compile(r"%(?:%|[-+ 0#,]*(?:\*|[0-9]+)?(?:\.(?:\*|[0-9]+))?[lL]*"
                               r"[acdiuxXsSgrtp])")
COLOUR_ESCAPE_TEXT = "\\x1b["
SIMPLE_ESCAPES = {"n": "\n", "r": "\r", '"': '"', "\\": "\\"}


class StringsError(Exception):
    """A fault in a source file, reported as file:line: message."""

    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: {message}")


class Entry:
    """One string of one language: its name, its id and layer (master only), its text and its
    line."""

    def __init__(self, name, string_id, text, line, layer=None):
        self.name = name
        self.string_id = string_id
        self.text = text
        self.line = line
        self.layer = layer


class Language:
    """The parsed source file of one language."""

    def __init__(self, tag, path, entries):
        self.tag = tag
        self.path = path
        self.entries = entries  # name -> Entry, in file order

    def text_of(self, name):
        entry = self.entries.get(name)
        return None if entry is None else entry.text


def read_quoted(rest, path, line):
    """Decodes the quoted pieces at the start of `rest`; returns the text and what follows."""
    text = []
    position = 0
    while True:
        while position < len(rest) and rest[position] in " \t":
            position += 1
        if position >= len(rest) or rest[position] != '"':
            break
        position += 1
        while True:
            if position >= len(rest):
                raise StringsError(path, line, "unterminated string")
            char = rest[position]
            if char == '"':
                position += 1
                break
            if char == "\\":
                if rest.startswith(COLOUR_ESCAPE_TEXT, position):
                    text.append(COLOUR_ESCAPE_TEXT)
                    position += len(COLOUR_ESCAPE_TEXT)
                    continue
                escaped = rest[position + 1:position + 2]
                if escaped not in SIMPLE_ESCAPES:
                    raise StringsError(path, line, f"unknown escape \\{escaped}")
                text.append(SIMPLE_ESCAPES[escaped])
                position += 2
                continue
            text.append(char)
            position += 1
    return "".join(text), rest[position:]


def check_text(text, path, line):
    for char in text:
        if char == "\0":
            raise StringsError(path, line, "a string cannot hold a NUL character")
        if ord(char) > 0xFFFF or 0xD800 <= ord(char) <= 0xDFFF:
            raise StringsError(path, line, f"U+{ord(char):04X} is outside UCS-2")


def language_tag(path):
    name = os.path.basename(path)
    tag = name[:-len(SOURCE_SUFFIX)]
    if not name.endswith(SOURCE_SUFFIX) or not LANGUAGE_TAG_PATTERN.match(tag):
        raise StringsError(path, 1, f"file name must be a language tag followed by {SOURCE_SUFFIX}")
    return tag


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as source:
            return source.read().splitlines()
    except UnicodeDecodeError as error:
        raise StringsError(path, 1, f"not UTF-8: {error.reason}")


def parse_entry(line, is_master, entries, ids, path, number):
    """One `NAME = [ID] "text"` line; returns its Entry and what follows the text."""
    match = ENTRY_PATTERN.match(line)
    if not match:
        raise StringsError(path, number, 'expected NAME = ID "text"' if is_master
                           else 'expected NAME = "text"')
    name = match.group("name")
    if not NAME_PATTERN.match(name):
        raise StringsError(path, number, f"bad name {name}: names are UpperCamelCase")
    string_id = match.group("id")
    if is_master:
        if string_id is None:
            raise StringsError(path, number, f"{name} needs an id")
        string_id = int(string_id)
        if not 1 <= string_id <= MAX_STRING_ID:
            raise StringsError(path, number, f"id {string_id} is outside 1 to {MAX_STRING_ID}")
        if string_id in ids:
            other = ids[string_id]
            raise StringsError(path, number, f"duplicate id {string_id}, also given to "
                               f"{other.name} on line {other.line}")
    elif string_id is not None:
        raise StringsError(path, number, f"{name}: ids are given in the master file only")
    if name in entries:
        raise StringsError(path, number, f"duplicate name {name}, first on line "
                           f"{entries[name].line}")
    text, rest = read_quoted(match.group("rest"), path, number)
    return Entry(name, string_id, text, number), rest


def parse_source(path, is_master):
    """Parses one language file into a Language; raises StringsError on the first fault."""
    tag = language_tag(path)
    lines = read_lines(path)
    entries = {}
    ids = {}
    last = None  # the entry that an indented quoted line continues
    layer = None  # the layer heading that the entries stand under
    for number, raw in enumerate(lines, start=1):
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            last = None
            continue
        if stripped.startswith("["):
            heading = LAYER_HEADING_PATTERN.match(stripped)
            if not heading:
                raise StringsError(path, number, "a layer heading reads [layer], in lower case")
            if not is_master:
                raise StringsError(path, number, "layer headings are given in the master file only")
            layer = heading.group("layer")
            last = None
            continue
        if stripped.startswith('"'):
            if last is None or raw[0] not in " \t":
                raise StringsError(path, number, "a continued string must be indented and "
                                   "follow the line it continues")
            text, rest = read_quoted(stripped, path, number)
            last.text += text
        else:
            last, rest = parse_entry(stripped, is_master, entries, ids, path, number)
            last.layer = layer
            entries[last.name] = last
            if is_master:
                ids[last.string_id] = last
        rest = rest.strip()
        if rest and not rest.startswith("#"):
            raise StringsError(path, number, f"unexpected text after the string: {rest}")
        check_text(last.text, path, number)

    if LANGUAGE_NAME_TOKEN not in entries:
        raise StringsError(path, len(lines) or 1, f"{LANGUAGE_NAME_TOKEN} (the language's own "
                           "name) is missing")
    return Language(tag, path, entries)


def directives(text):
    return [match for match in DIRECTIVE_PATTERN.findall(text) if match != "%%"]


def check_translation(master, language):
    """Checks names and format directives of a translation against the master."""
    for entry in language.entries.values():
        reference = master.entries.get(entry.name)
        if reference is None:
            raise StringsError(language.path, entry.line, f"{entry.name} is not in "
                               f"{os.path.basename(master.path)}")
        expected = directives(reference.text)
        given = directives(entry.text)
        if given != expected:
            raise StringsError(language.path, entry.line,
                               f"{entry.name}: format directives {' '.join(given) or '(none)'} "
                               f"differ from {master.tag}'s {' '.join(expected) or '(none)'}")
        entry.string_id = reference.string_id


def parse_all(paths):
    """Parses the master (first path) and the translations; returns the languages in order."""
    master = parse_source(paths[0], is_master=True)
    languages = [master]
    tags = {master.tag: master.path}
    for path in paths[1:]:
        language = parse_source(path, is_master=False)
        if language.tag in tags:
            raise StringsError(path, 1, f"language {language.tag} is also given by "
                               f"{tags[language.tag]}")
        tags[language.tag] = path
        check_translation(master, language)
        languages.append(language)
    return languages


def string_blocks(strings):
    """Encodes {id: text} as SIBT blocks starting at id 1, with skips for absent ids."""
    blocks = bytearray()
    next_id = 1
    for string_id in sorted(strings):
        gap = string_id - next_id
        while gap > 0:
            if gap <= MAX_SKIP1:
                blocks += struct.pack("<BB", SIBT_SKIP1, gap)
                gap = 0
            else:
                step = min(gap, MAX_STRING_ID)
                blocks += struct.pack("<BH", SIBT_SKIP2, step)
                gap -= step
        blocks.append(SIBT_STRING_UCS2)
        blocks += (strings[string_id] + "\0").encode("utf-16-le")
        next_id = string_id + 1
    blocks.append(SIBT_END)
    return bytes(blocks)


def string_package(language, language_name_id):
    strings = {entry.string_id: entry.text for entry in language.entries.values()}
    header_size = STRING_PACKAGE_FIXED.size + len(language.tag) + 1
    blocks = string_blocks(strings)
    length = header_size + len(blocks)
    if length > MAX_PACKAGE_LENGTH:
        raise StringsError(language.path, 1, "the language's strings exceed a package's 16 MiB")
    header = STRING_PACKAGE_FIXED.pack(length | EFI_HII_PACKAGE_STRINGS << 24, header_size,
                                       header_size, bytes(32), language_name_id)
    return header + language.tag.encode("ascii") + b"\0" + blocks


def package_list(languages, list_guid=FOYER_STRINGS_PACKAGE_LIST_GUID):
    """The HII package list: header, one string package per language, end package."""
    language_name_id = languages[0].entries[LANGUAGE_NAME_TOKEN].string_id
    body = b"".join(string_package(language, language_name_id) for language in languages)
    body += PACKAGE_HEADER.pack(PACKAGE_HEADER.size | EFI_HII_PACKAGE_END << 24)
    return PACKAGE_LIST_HEADER.pack(list_guid.bytes_le, PACKAGE_LIST_HEADER.size + len(body)) + body


def guid_initialiser(value):
    data = value.bytes_le
    data1, data2, data3 = struct.unpack_from("<IHH", data)
    data4 = ", ".join(f"0x{byte:02X}" for byte in data[8:])
    return f"{{0x{data1:08X}, 0x{data2:04X}, 0x{data3:04X}, {{{data4}}}}}"


DRIVER_NAMING = argparse.Namespace(enum="StringToken", prefix="kStr",
                                   guid_name="kFoyerStringsPackageListGuid",
                                   guid=FOYER_STRINGS_PACKAGE_LIST_GUID, owner="the driver's own")


def token_header(master, naming=DRIVER_NAMING, layer=None, with_guid=True):
    """The header of every token, or with `layer` of the tokens under that layer's heading."""
    entries = sorted((entry for entry in master.entries.values()
                      if layer is None or entry.layer == layer),
                     key=lambda entry: entry.string_id)
    width = max((len(entry.name) for entry in entries), default=0) + len(naming.prefix)
    rows = "\n".join(f"  {naming.prefix + entry.name:<{width}} = {entry.string_id},"
                     for entry in entries)
    whose = "" if layer is None else f" that {layer}/ owns"
    enum = naming.enum if layer is None else layer.capitalize() + naming.enum
    guid = "" if not with_guid else f"""
// The GUID of the package list that holds these strings in every language.
inline constexpr EFI_GUID {naming.guid_name} =
    {guid_initialiser(naming.guid)};
"""
    return f"""\
// The string tokens of {naming.owner} HII package{whose}.
// Each name stands for one fixed string id. Generated from {os.path.basename(master.path)} by
// tools/strings/build_strings.py; edit the sources beside it instead.
#pragma once

#include <cstdint>

#include "uefi/base.h"

enum {enum} : uint16_t {{
{rows}
}};
{guid}"""


def layer_headers(master, naming, headers):
    """{path: text} of one header per layer of `headers` ({layer: path}); the package list's GUID
    goes into the first. Every name must stand under the heading of one of these layers."""
    for entry in master.entries.values():
        if entry.layer not in headers:
            where = "no layer heading" if entry.layer is None else f"layer {entry.layer}"
            raise StringsError(master.path, entry.line, f"{entry.name} stands under {where}; "
                               f"the layers are {', '.join(headers)}")
    return {path: token_header(master, naming, layer, with_guid=index == 0)
            for index, (layer, path) in enumerate(headers.items())}


def write_if_changed(path, data):
    """Leaves an unchanged output untouched, so that its users are not rebuilt."""
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as output:
        output.write(data)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package", required=True, help="HII package list to write")
    headers = parser.add_mutually_exclusive_group(required=True)
    headers.add_argument("--header", help="C++ header of every string token to write")
    headers.add_argument("--layer-header", action="append", metavar="LAYER=PATH",
                         help="C++ header of one layer's string tokens to write")
    parser.add_argument("--guid", type=uuid.UUID, default=FOYER_STRINGS_PACKAGE_LIST_GUID,
                        help="GUID of the package list (default: the driver's own)")
    parser.add_argument("--enum", default=DRIVER_NAMING.enum, help="name of the token enumeration")
    parser.add_argument("--prefix", default=DRIVER_NAMING.prefix, help="prefix of every token's name")
    parser.add_argument("--guid-name", default=DRIVER_NAMING.guid_name,
                        help="name of the package list's GUID constant")
    parser.add_argument("--owner", default=DRIVER_NAMING.owner,
                        help="whose package it is, for the header's first line")
    parser.add_argument("sources", nargs="+", help="language files, the master first")
    args = parser.parse_args(argv)
    naming = argparse.Namespace(enum=args.enum, prefix=args.prefix, guid_name=args.guid_name,
                                guid=args.guid, owner=args.owner)
    try:
        languages = parse_all(args.sources)
        if args.header:
            headers = {args.header: token_header(languages[0], naming)}
        else:
            layers = dict(pair.partition("=")[::2] for pair in args.layer_header)
            headers = layer_headers(languages[0], naming, layers)
    except StringsError as error:
        print(error, file=sys.stderr)
        return 1
    write_if_changed(args.package, package_list(languages, args.guid))
    for path, text in headers.items():
        write_if_changed(path, text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
