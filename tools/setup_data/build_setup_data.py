#!/usr/bin/python3
"""Builds the SETUP_DATA image from its readable table.

The output is the SETUP_DATA image (header, screen strings, page list and pages, control area,
variable list, form-set list, package-length table, variable-keyed list). The firmware-file tool
puts it into the driver file's freeform section under the setup-data GUID
(FE612B72-203C-47B1-8560-A66D946EB371), which the section's header carries in front of it.

The table is a list of sections. A section starts with "[name]". In [header] and
[screen-strings] each line is "key value". In the other sections the first line names the
columns and every further line is one row; values may be quoted. "#" starts a comment. Numbers
are decimal or 0x-hexadecimal, GUIDs are written 8-4-4-4-12, "-" stands for "none".

A bad table stops the build with "file:line: reason".

With --forms, the platform's forms package feeds the image as well: every form of it becomes a
page after the table's own pages (in the order of the package, so that the page numbers are the
ones the engine gives the same forms when it parses them), with its title and the parent page
that its references give it; and every EFI variable store that the table does not list becomes a
variable after the table's own slots. The forms' GUID must be the table's form-set GUID.
"""

import argparse
import shlex
import struct
import sys
import uuid

HEADER_SIZE = 0x44
SCREEN_STRINGS_SIZE = 14
PAGE_HEADER_SIZE = 32
CONTROL_HEADER_SIZE = 64
VARIABLE_RECORD_SIZE = 128
KEYED_RECORD_SIZE = 128
FORMSET_ENTRY_SIZE = 20
PACKAGE_LENGTH_ENTRY_SIZE = 8
NAME_CHARACTERS = 40
MAX_VARIABLES = 300
RECORD_ALIGNMENT = 8
CONTROL_PARSED = 0x01
NO_TARGET_PAGE = 0xFFFF

# Columns of each table section, in the order the rows give them.
COLUMNS = {
    "formsets": ["index", "guid", "class", "subclass", "package-length"],
    "pages": ["index", "formset", "form", "title", "parent", "flags"],
    "controls": ["page", "type", "slot", "question", "width", "flags", "prompt", "help",
                 "target-page", "mfg-default", "std-default"],
    "variables": ["slot", "name", "guid", "attributes", "store-id", "flags", "size"],
    "keyed": ["code", "name", "guid", "flags"],
}
KEY_VALUE_SECTIONS = {
    "header": ["formset-guid"],
    "screen-strings": ["title", "version", "third-line"],
}


class TableError(Exception):
    def __init__(self, path, line, reason):
        super().__init__(f"{path}:{line}: {reason}")


class Row:
    """One row of a section, with the line it came from for error messages."""

    def __init__(self, path, line, fields):
        self.path = path
        self.line = line
        self.fields = fields

    def fail(self, reason):
        raise TableError(self.path, self.line, reason)

    def text(self, column):
        return self.fields[column]

    def number(self, column, bits):
        text = self.fields[column]
        try:
            value = int(text, 0)
        except ValueError:
            self.fail(f"{column} '{text}' is not a number")
        if not 0 <= value < (1 << bits):
            self.fail(f"{column} {text} does not fit in {bits} bits")
        return value

    def optional_number(self, column, bits, none):
        return none if self.fields[column] == "-" else self.number(column, bits)

    def guid(self, column):
        text = self.fields[column]
        try:
            return uuid.UUID(text).bytes_le
        except ValueError:
            self.fail(f"{column} '{text}' is not a GUID")

    def name(self, column):
        text = self.fields[column]
        if len(text) >= NAME_CHARACTERS:
            self.fail(f"{column} '{text}' is longer than {NAME_CHARACTERS - 1} characters")
        if not text:
            self.fail(f"{column} is empty")
        encoded = text.encode("utf-16-le")
        return encoded + bytes(2 * NAME_CHARACTERS - len(encoded))


def read_table(path):
    """Returns {section: [Row]} for the table sections and {section: {key: Row}} for the others."""
    sections = {}
    current = None
    columns = None
    number = 0
    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, start=1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("["):
                if not line.endswith("]"):
                    raise TableError(path, number, f"bad section line '{line}'")
                current = line[1:-1]
                if current not in COLUMNS and current not in KEY_VALUE_SECTIONS:
                    raise TableError(path, number, f"unknown section [{current}]")
                if current in sections:
                    raise TableError(path, number, f"section [{current}] given twice")
                sections[current] = {} if current in KEY_VALUE_SECTIONS else []
                columns = None
                continue
            if current is None:
                raise TableError(path, number, "a line before the first section")
            try:
                words = shlex.split(line, posix=True)
            except ValueError as error:
                raise TableError(path, number, str(error))
            if current in KEY_VALUE_SECTIONS:
                if len(words) != 2 or words[0] not in KEY_VALUE_SECTIONS[current]:
                    raise TableError(path, number, f"expected one of "
                                     f"{', '.join(KEY_VALUE_SECTIONS[current])} and a value")
                if words[0] in sections[current]:
                    raise TableError(path, number, f"'{words[0]}' given twice")
                sections[current][words[0]] = Row(path, number, {words[0]: words[1]})
            elif columns is None:
                if words != COLUMNS[current]:
                    raise TableError(path, number, f"the columns of [{current}] are: "
                                     f"{' '.join(COLUMNS[current])}")
                columns = words
            else:
                if len(words) != len(columns):
                    raise TableError(path, number,
                                     f"{len(words)} values for {len(columns)} columns")
                sections[current].append(Row(path, number, dict(zip(columns, words))))
    for name in list(COLUMNS) + list(KEY_VALUE_SECTIONS):
        if name not in sections:
            raise TableError(path, number, f"section [{name}] is missing")
    for name, keys in KEY_VALUE_SECTIONS.items():
        for key in keys:
            if key not in sections[name]:
                raise TableError(path, number, f"[{name}] lacks '{key}'")
    return sections


def check_sequence(rows, column, what):
    for expected, row in enumerate(rows):
        if row.number(column, 32) != expected:
            row.fail(f"{what} {row.text(column)} out of order: expected {expected}")


def align(data, alignment):
    data.extend(bytes(-len(data) % alignment))


def offset_list(offsets):
    return struct.pack(f"<I{len(offsets)}I", len(offsets), *offsets)


def encode_value(row, column, width):
    if width == 0:
        if row.text(column) != "-":
            row.fail(f"{column} given for a control without a value")
        return b""
    value = row.optional_number(column, 8 * width, 0)
    return value.to_bytes(width, "little")


def build_controls(sections, variable_count, page_count):
    """The control area and, for each page, the offsets of its controls in it."""
    area = bytearray()
    per_page = [[] for _ in range(page_count)]
    for row in sections["controls"]:
        page = row.number("page", 16)
        if page >= page_count:
            row.fail(f"page {page} does not exist")
        slot = row.number("slot", 32)
        if slot >= variable_count:
            row.fail(f"variable slot {slot} does not exist")
        width = row.number("width", 16)
        target = row.optional_number("target-page", 16, NO_TARGET_PAGE)
        if target != NO_TARGET_PAGE and target >= page_count:
            row.fail(f"target page {target} does not exist")
        align(area, RECORD_ALIGNMENT)
        per_page[page].append(len(area))
        area += struct.pack(
            "<QIHHBBHHHHHIHHHHQQHHHH",
            0,                                      # HII handle: bound at registration
            slot,
            row.number("question", 16),
            0,                                      # device-path token
            0,                                      # default count
            0,
            0,                                      # reference question
            row.number("type", 12),
            page,
            target,
            0,
            row.number("flags", 32) | CONTROL_PARSED,
            row.optional_number("help", 16, 0),
            0,
            0,                                      # nested opcode count
            0,
            0,                                      # question opcode offset
            0,                                      # condition opcode offset
            width,
            width,
            row.optional_number("prompt", 16, 0),
            0)
        area += encode_value(row, "mfg-default", width)
        area += encode_value(row, "std-default", width)
    align(area, RECORD_ALIGNMENT)
    return area, per_page


def build_pages(sections, formset_count, per_page):
    records = []
    for row in sections["pages"]:
        index = row.number("index", 16)
        formset = row.number("formset", 16)
        if formset >= formset_count:
            row.fail(f"form set {formset} does not exist")
        parent = row.number("parent", 16)
        if parent >= len(sections["pages"]):
            row.fail(f"parent page {parent} does not exist")
        controls = per_page[index]
        records.append(struct.pack(
            f"<QHHHHHHIII{len(controls)}I",
            0, formset, row.number("form", 16), 0, row.number("title", 16), index, parent,
            row.number("flags", 32), 0, len(controls), *controls))
    return records


def build_variables(sections):
    records = []
    names = {}
    for row in sections["variables"]:
        key = (row.text("name"), row.guid("guid"))
        if key in names:
            row.fail(f"variable '{row.text('name')}' repeats slot {names[key]}")
        names[key] = row.number("slot", 32)
        records.append(row.guid("guid") + row.name("name") + struct.pack(
            "<IIIHHQH6x", row.number("attributes", 32), row.number("store-id", 32),
            row.number("flags", 32), 0, 0, 0, row.number("size", 16)))
    return records


def build_keyed(sections):
    records = []
    guids = {}
    for row in sections["keyed"]:
        guid = row.guid("guid")
        if guid in guids:
            row.fail(f"GUID also keys code {guids[guid]}: lists are matched by GUID alone")
        guids[guid] = row.text("code")
        records.append(guid + row.name("name") + struct.pack(
            "<B3xI24x", row.number("flags", 8), row.number("code", 32)))
    return records


def build_formsets(sections):
    entries = []
    lengths = []
    for row in sections["formsets"]:
        index = row.number("index", 16)
        entries.append(row.guid("guid") + struct.pack(
            "<HH", row.number("class", 16), row.number("subclass", 16)))
        if index == 0:
            if row.text("package-length") != "-":
                row.fail("form set 0 is the filler and has no package length")
        else:
            lengths.append(struct.pack("<II", row.number("package-length", 24), 0))
    return entries, lengths


def append_list(image, records, alignment):
    """Appends an OFFSET_LIST whose offsets count from the list, then its records."""
    align(image, RECORD_ALIGNMENT)
    start = len(image)
    list_size = 4 + 4 * len(records)
    offsets = []
    position = list_size
    for record in records:
        position += -position % alignment
        offsets.append(position)
        position += len(record)
    image += offset_list(offsets)
    for offset, record in zip(offsets, records):
        image.extend(bytes(start + offset - len(image)))
        image += record
    return start


# IFR opcodes and layouts that the forms walk reads, from the HII chapter of the UEFI standard.
IFR_FORM_OP = 0x01
IFR_FORM_SET_OP = 0x0E
IFR_REF_OP = 0x0F
IFR_VARSTORE_EFI_OP = 0x26
IFR_END_OP = 0x29
IFR_SCOPE = 0x80
IFR_LENGTH = 0x7F
FORMS_PACKAGE_TYPE = 0x02
REF_FORM_ID_OFFSET = 13             # after the op header and the question header
VARSTORE_EFI = struct.Struct("<2sH16sIH")  # header, store id, GUID, attributes, size; then name
PLAIN_NVRAM_VARIABLE = 0x1000
PLATFORM_FORMSET = 1


class FormsError(Exception):
    pass


def read_forms(path):
    """The forms, in package order, as (form id, title, [referenced form ids]), the EFI stores
    as (name, GUID bytes, attributes, store id, size), and the form set's GUID."""
    with open(path, "rb") as package:
        data = package.read()
    if len(data) < 4 or data[3] != FORMS_PACKAGE_TYPE:
        raise FormsError(f"{path}: not a forms package")
    length = int.from_bytes(data[0:3], "little")
    if length != len(data):
        raise FormsError(f"{path}: the package says {length} bytes, the file has {len(data)}")
    forms, stores, formset_guid = [], [], None
    form, scopes = None, []
    position = 4
    while position < len(data):
        if position + 2 > len(data):
            raise FormsError(f"{path}: an opcode is cut off at {position}")
        op, size = data[position], data[position + 1] & IFR_LENGTH
        body = data[position:position + size]
        if size < 2 or len(body) < size:
            raise FormsError(f"{path}: opcode 0x{op:02x} at {position} has a bad length")
        if op == IFR_FORM_SET_OP:
            formset_guid = bytes(body[2:18])
        elif op == IFR_FORM_OP:
            form = (struct.unpack_from("<H", body, 2)[0], struct.unpack_from("<H", body, 4)[0], [])
            forms.append(form)
        elif op == IFR_REF_OP and form is not None and size >= REF_FORM_ID_OFFSET + 2:
            form[2].append(struct.unpack_from("<H", body, REF_FORM_ID_OFFSET)[0])
        elif op == IFR_VARSTORE_EFI_OP:
            _, store_id, guid, attributes, store_size = VARSTORE_EFI.unpack_from(body)
            name = body[VARSTORE_EFI.size:].split(b"\0", 1)[0].decode("ascii")
            stores.append((name, bytes(guid), attributes, store_id, store_size))
        if data[position + 1] & IFR_SCOPE:
            scopes.append(op)
        elif op == IFR_END_OP:
            if not scopes:
                raise FormsError(f"{path}: an END at {position} closes nothing")
            if scopes.pop() == IFR_FORM_OP:
                form = None
        position += size
    if formset_guid is None:
        raise FormsError(f"{path}: no form set")
    return forms, stores, formset_guid


def forms_pages(forms, first_index):
    """Page rows (index, form id, title, parent) as the engine numbers a parsed form set: pages
    from first_index in package order; a reference makes the page that holds it the parent of
    its target, unless the target is the first form or the holding form itself."""
    index_of = {}
    for offset, (form_id, _, _) in enumerate(forms):
        if form_id in index_of:
            raise FormsError(f"form {form_id} is defined twice")
        index_of[form_id] = first_index + offset
    parents = {}
    first_form = forms[0][0] if forms else None
    for form_id, _, targets in forms:
        for target in targets:
            if target not in index_of:
                raise FormsError(f"form {form_id} refers to form {target}, which does not exist")
            if target not in (first_form, form_id):
                parents[target] = index_of[form_id]
    for form_id in index_of:
        seen, walk = set(), form_id
        while walk in parents and walk not in seen:
            seen.add(walk)
            walk = next(f for f, i in index_of.items() if i == parents[walk])
        if walk in seen:
            raise FormsError(f"the parents of form {form_id} run in a circle")
    return [(index_of[form_id], form_id, title, parents.get(form_id, 0))
            for form_id, title, _ in forms]


def feed_forms(sections, path):
    """Adds the pages and the stores of the forms package to the table's rows."""
    header = sections["header"]["formset-guid"]
    try:
        forms, stores, formset_guid = read_forms(path)
        if formset_guid != header.guid("formset-guid"):
            raise FormsError(f"{path}: the forms' GUID is not the table's form-set GUID")
        pages = forms_pages(forms, len(sections["pages"]))
    except FormsError as error:
        raise TableError(header.path, header.line, str(error))
    for index, form_id, title, parent in pages:
        sections["pages"].append(Row(path, 0, {
            "index": str(index), "formset": str(PLATFORM_FORMSET), "form": str(form_id),
            "title": str(title), "parent": str(parent), "flags": "0"}))
    known = {(row.text("name"), row.guid("guid")) for row in sections["variables"]}
    for name, guid, attributes, store_id, size in stores:
        if (name, guid) in known:
            continue
        known.add((name, guid))
        sections["variables"].append(Row(path, 0, {
            "slot": str(len(sections["variables"])), "name": name,
            "guid": str(uuid.UUID(bytes_le=guid)), "attributes": str(attributes),
            "store-id": str(store_id), "flags": str(PLAIN_NVRAM_VARIABLE), "size": str(size)}))


def build_image(sections):
    formsets = sections["formsets"]
    pages = sections["pages"]
    variables = sections["variables"]
    check_sequence(formsets, "index", "form set")
    check_sequence(pages, "index", "page")
    check_sequence(variables, "slot", "slot")
    if not formsets:
        raise TableError(sections["header"]["formset-guid"].path, 1, "no form sets")
    if not variables:
        raise TableError(sections["header"]["formset-guid"].path, 1, "no variables")
    if len(variables) > MAX_VARIABLES:
        variables[MAX_VARIABLES].fail(f"more than {MAX_VARIABLES} variables")

    controls, per_page = build_controls(sections, len(variables), len(pages))
    page_records = build_pages(sections, len(formsets), per_page)
    formset_entries, package_lengths = build_formsets(sections)

    image = bytearray(HEADER_SIZE)
    screen = sections["screen-strings"]
    screen_strings = len(image)
    image += bytes(8) + struct.pack("<HHH", *(screen[key].number(key, 16)
                                              for key in KEY_VALUE_SECTIONS["screen-strings"]))

    # The page list counts from the start of SETUP_DATA.
    align(image, RECORD_ALIGNMENT)
    page_list = len(image)
    image += bytes(4 + 4 * len(page_records))
    page_offsets = []
    for record in page_records:
        align(image, RECORD_ALIGNMENT)
        page_offsets.append(len(image))
        image += record
    image[page_list:page_list + 4 + 4 * len(page_offsets)] = offset_list(page_offsets)

    align(image, RECORD_ALIGNMENT)
    control_area = len(image)
    image += controls

    variable_list = append_list(image, build_variables(sections), RECORD_ALIGNMENT)
    formset_list = append_list(image, formset_entries, 4)
    align(image, RECORD_ALIGNMENT)
    package_length_table = len(image)
    for entry in package_lengths:
        image += entry
    keyed_list = len(image)
    keyed_records = build_keyed(sections)
    image += offset_list([4 + 4 * len(keyed_records) + KEYED_RECORD_SIZE * i
                          for i in range(len(keyed_records))])
    for record in keyed_records:
        image += record

    header = sections["header"]["formset-guid"]
    image[0x14:0x24] = header.guid("formset-guid")
    struct.pack_into("<7I", image, 0x28, screen_strings, page_list, control_area, variable_list,
                     package_length_table, keyed_list, formset_list)
    return bytes(image)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table", help="the readable setup-data table")
    parser.add_argument("output", help="the SETUP_DATA image to write")
    parser.add_argument("--forms", help="the platform's forms package, which adds its pages "
                                        "and variable stores")
    arguments = parser.parse_args()
    try:
        sections = read_table(arguments.table)
        if arguments.forms:
            feed_forms(sections, arguments.forms)
        image = build_image(sections)
    except TableError as error:
        print(error, file=sys.stderr)
        return 1
    except OSError as error:
        print(f"{arguments.table}: {error.strerror}", file=sys.stderr)
        return 1
    with open(arguments.output, "wb") as output:
        output.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main())
