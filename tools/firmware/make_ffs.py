#!/usr/bin/python3
"""Builds a firmware file (FFS) from sections given on the command line, in their order.

    make_ffs.py --output Foyer.ffs --type driver --guid 1C6B2FAF-... \\
        --depex-true --pe32 Foyer.efi --freeform FE612B72-... setup.bin --ui Foyer --lzma

Section kinds: --pe32 FILE (PE32), --ui NAME (user interface), --depex-true (a DXE dependency
expression that is always true), --freeform GUID FILE (freeform subtype GUID), --raw FILE (raw).
With --lzma the PE32, freeform and raw sections are wrapped, in their order, in one LZMA
GUID-defined section that stands where the first of them stood; the dependency expression and
the name stay outside, so that the dispatcher and the tools read them without decompressing.

Layouts follow the firmware storage chapter of the PI standard. The file is written for a volume
with erase polarity 1: its state is 0xF8 (header construction, header valid, data valid) and,
without the checksum attribute, its data checksum is 0xAA.
"""

import argparse
import lzma
import struct
import sys

from firmware_layout import checksum8, parse_guid, size24

FILE_TYPES = {
    "raw": 0x01,
    "freeform": 0x02,
    "driver": 0x07,
    "application": 0x09,
}

EFI_SECTION_GUID_DEFINED = 0x02
EFI_SECTION_PE32 = 0x10
EFI_SECTION_DXE_DEPEX = 0x13
EFI_SECTION_USER_INTERFACE = 0x15
EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18
EFI_SECTION_RAW = 0x19
SECTION_ALIGNMENT = 4
COMMON_SECTION_HEADER_SIZE = 4

# Dependency expression opcodes.
EFI_DEP_TRUE = 0x06
EFI_DEP_END = 0x08

LZMA_CUSTOM_DECOMPRESS_GUID = "EE4E5898-3914-4259-9D6E-DC7BD79403CF"
EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x01
GUID_DEFINED_HEADER = struct.Struct("<16sHH")  # after the common header: GUID, DataOffset,
                                               # Attributes
LZMA_SIZE_OFFSET = 5   # the LZMA-alone header: 5 property bytes, then the unpacked size (u64)
LZMA_SIZE = struct.Struct("<Q")

FFS_HEADER = struct.Struct("<16sBBBB3sB")  # Name, header and file checksums, Type, Attributes,
                                           # Size, State
FFS_FIXED_CHECKSUM = 0xAA
EFI_FILE_HEADER_CONSTRUCTION = 0x01
EFI_FILE_HEADER_VALID = 0x02
EFI_FILE_DATA_VALID = 0x04
# With erase polarity 1 every state bit is stored inverted.
FFS_STATE_VALID = ~(EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID
                    | EFI_FILE_DATA_VALID) & 0xFF
HEADER_CHECKSUM_OFFSET = 16
STATE_OFFSET = 23
FILE_CHECKSUM_OFFSET = 17


def section(section_type, body):
    """A section with the common 4-byte header."""
    size = COMMON_SECTION_HEADER_SIZE + len(body)
    return size24(size, "a section") + bytes([section_type]) + body


def pe32_section(image):
    return section(EFI_SECTION_PE32, image)


def user_interface_section(name):
    return section(EFI_SECTION_USER_INTERFACE, (name + "\0").encode("utf-16-le"))


def depex_true_section():
    return section(EFI_SECTION_DXE_DEPEX, bytes([EFI_DEP_TRUE, EFI_DEP_END]))


def freeform_section(guid, payload):
    return section(EFI_SECTION_FREEFORM_SUBTYPE_GUID, parse_guid(guid) + payload)


def raw_section(payload):
    return section(EFI_SECTION_RAW, payload)


def section_stream(sections):
    """Sections one after another, each starting 4-aligned; padding is zero."""
    stream = bytearray()
    for item in sections:
        stream += bytes(-len(stream) % SECTION_ALIGNMENT)
        stream += item
    return bytes(stream)


def lzma_compress(data):
    """LZMA-alone data with the unpacked size in its header, as the firmware's decoder wants."""
    packed = bytearray(lzma.compress(data, format=lzma.FORMAT_ALONE))
    LZMA_SIZE.pack_into(packed, LZMA_SIZE_OFFSET, len(data))
    return bytes(packed)


def lzma_section(sections):
    """One GUID-defined section holding the LZMA-compressed stream of `sections`."""
    data_offset = COMMON_SECTION_HEADER_SIZE + GUID_DEFINED_HEADER.size
    header = GUID_DEFINED_HEADER.pack(parse_guid(LZMA_CUSTOM_DECOMPRESS_GUID), data_offset,
                                      EFI_GUIDED_SECTION_PROCESSING_REQUIRED)
    return section(EFI_SECTION_GUID_DEFINED, header + lzma_compress(section_stream(sections)))


def firmware_file(guid, file_type, sections):
    """An FFS file of `sections`; the result's length is the file's size, unpadded."""
    body = section_stream(sections)
    size = FFS_HEADER.size + len(body)
    header = bytearray(FFS_HEADER.pack(parse_guid(guid), 0, 0, file_type, 0,
                                       size24(size, "a firmware file"), 0))
    # The header checksum is taken with the state and the file checksum counted as zero.
    header[HEADER_CHECKSUM_OFFSET] = checksum8(header)
    header[FILE_CHECKSUM_OFFSET] = FFS_FIXED_CHECKSUM
    header[STATE_OFFSET] = FFS_STATE_VALID
    return bytes(header) + body


class AppendSection(argparse.Action):
    """Keeps every section option, in command-line order, in one list."""

    def __call__(self, parser, namespace, values, option_string=None):
        sections = getattr(namespace, "sections", None) or []
        sections.append((self.dest, values))
        namespace.sections = sections


def read(path):
    with open(path, "rb") as source:
        return source.read()


def build_sections(requested, compress):
    """The file's sections in command-line order. With `compress` the data sections are
    replaced, where the first of them stood, by one LZMA section that holds them in order."""
    sections = []
    data = []
    for kind, value in requested:
        if kind == "ui":
            sections.append(user_interface_section(value))
        elif kind == "depex_true":
            sections.append(depex_true_section())
        else:
            if kind == "pe32":
                item = pe32_section(read(value))
            elif kind == "freeform":
                item = freeform_section(value[0], read(value[1]))
            else:
                item = raw_section(read(value))
            if not compress:
                sections.append(item)
                continue
            if not data:
                sections.append(None)  # where the compressed section goes
            data.append(item)
    if compress:
        if not data:
            raise ValueError("--lzma needs a PE32, freeform or raw section to compress")
        sections[sections.index(None)] = lzma_section(data)
    return sections


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--type", required=True, choices=sorted(FILE_TYPES))
    parser.add_argument("--guid", required=True, help="the file's name")
    parser.add_argument("--pe32", action=AppendSection, metavar="FILE")
    parser.add_argument("--ui", action=AppendSection, metavar="NAME")
    parser.add_argument("--depex-true", action=AppendSection, nargs=0)
    parser.add_argument("--freeform", action=AppendSection, nargs=2, metavar=("GUID", "FILE"))
    parser.add_argument("--raw", action=AppendSection, metavar="FILE")
    parser.add_argument("--lzma", action="store_true", help="compress the data sections")
    args = parser.parse_args(argv)
    try:
        data = firmware_file(args.guid, FILE_TYPES[args.type],
                             build_sections(getattr(args, "sections", None) or [], args.lzma))
    except (OSError, ValueError) as error:
        print(f"make_ffs: {error}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as output:
        output.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
