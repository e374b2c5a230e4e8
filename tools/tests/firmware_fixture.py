"""Test helpers for the firmware builders: a tiny PE32+ image and a reader of what they build."""

import lzma
import os
import struct
import sys
import uuid

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOOLS, "firmware"))

DOS_HEADER_SIZE = 64
IMAGE_FILE_MACHINE_X64 = 0x8664
PE32_PLUS_MAGIC = 0x20B
EFI_BOOT_SERVICE_DRIVER = 11
DATA_DIRECTORIES = 16


def tiny_pe32_plus():
    """A PE32+ boot-service driver with headers only: enough for the tools that look at it."""
    optional = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", PE32_PLUS_MAGIC, 14, 0, 0, 0, 0,
                           0x1000, 0x1000, 0, 0x1000, 0x200, 0, 0, 0, 0, 0, 0, 0, 0x1000, 0x200,
                           0, EFI_BOOT_SERVICE_DRIVER, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0,
                           DATA_DIRECTORIES) + bytes(8 * DATA_DIRECTORIES)
    coff = struct.pack("<HHIIIHH", IMAGE_FILE_MACHINE_X64, 0, 0, 0, 0, len(optional), 0x2022)
    dos = b"MZ" + bytes(DOS_HEADER_SIZE - 6) + struct.pack("<I", DOS_HEADER_SIZE)
    image = dos + b"PE\0\0" + coff + optional
    return image + bytes(0x200 - len(image))


def size24(data, offset):
    return int.from_bytes(data[offset:offset + 3], "little")


def read_sections(stream):
    """[(type, body)] of a section stream, checking that every section starts 4-aligned."""
    sections = []
    offset = 0
    while offset < len(stream):
        assert offset % 4 == 0, f"section at {offset} is not 4-aligned"
        size = size24(stream, offset)
        assert size >= 4 and offset + size <= len(stream), f"section size {size}"
        sections.append((stream[offset + 3], stream[offset + 4:offset + size]))
        offset += size
        if offset % 4 and offset < len(stream):
            padding = -offset % 4
            assert stream[offset:offset + padding] == bytes(padding), "section padding"
            offset += padding
    return sections


def read_guided_lzma(body):
    """The section stream inside an LZMA GUID-defined section, with its header checked."""
    guid = uuid.UUID(bytes_le=body[:16])
    data_offset, attributes = struct.unpack_from("<HH", body, 16)
    assert guid == uuid.UUID("EE4E5898-3914-4259-9D6E-DC7BD79403CF"), guid
    assert (data_offset, attributes) == (24, 1), (data_offset, attributes)
    packed = body[data_offset - 4:]
    (unpacked_size,) = struct.unpack_from("<Q", packed, 5)
    stream = lzma.decompress(packed, format=lzma.FORMAT_ALONE)
    assert len(stream) == unpacked_size, "unpacked size in the LZMA header"
    return stream


def read_file(data):
    """(name GUID, type, sections) of one FFS file, its checksums and state checked."""
    assert len(data) == size24(data, 20), "file size"
    header = bytearray(data[:24])
    assert header[17] == 0xAA and header[23] == 0xF8, "file checksum and state"
    header[17] = header[23] = 0
    assert sum(header) & 0xFF == 0, "header checksum"
    assert header[19] == 0, "attributes"
    return uuid.UUID(bytes_le=bytes(data[:16])), data[18], read_sections(data[24:])


def read_volume(data):
    """The FFS files of a volume, its header, padding and free space checked."""
    assert len(data) % 4096 == 0, "volume size"
    zero, file_system, length, signature, attributes, header_length, _, ext, _, revision = \
        struct.unpack_from("<16s16sQ4sIHHHBB", data)
    assert zero == bytes(16) and signature == b"_FVH" and revision == 2 and ext == 0
    assert uuid.UUID(bytes_le=file_system) == uuid.UUID("8C8CE578-8A3D-4F1C-9935-896185C32DD3")
    assert length == len(data) and attributes == 0x00030E06 and header_length == 72
    assert struct.unpack_from("<IIII", data, 56) == (len(data) // 4096, 4096, 0, 0), "block map"
    assert sum(struct.unpack_from("<36H", data)) & 0xFFFF == 0, "header checksum"
    files = []
    offset = header_length
    while offset < len(data) and data[offset:offset + 24] != b"\xff" * 24:
        assert offset % 8 == 0, f"file at {offset:#x} is not 8-aligned"
        size = size24(data, offset + 20)
        files.append(read_file(data[offset:offset + size]))
        offset += size
        padding = -offset % 8
        assert data[offset:offset + padding] == b"\xff" * padding, "padding between files"
        offset += padding
    assert data[offset:] == b"\xff" * (len(data) - offset), "free space"
    return files
