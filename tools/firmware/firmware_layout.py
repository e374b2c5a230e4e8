"""Helpers shared by the firmware file and volume builders: GUIDs, alignment, 24-bit sizes."""

import uuid

MAX_SIZE24 = (1 << 24) - 1
ERASED_BYTE = 0xFF  # flash with erase polarity 1 reads all ones where nothing was written


def parse_guid(text):
    """The 16 stored bytes of a GUID written as 8-4-4-4-12 hexadecimal digits, braces optional."""
    return uuid.UUID(text.strip("{}")).bytes_le


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def pad_to(data, alignment, fill):
    """`data` followed by `fill` bytes up to the next multiple of `alignment`."""
    return data + bytes([fill]) * (align_up(len(data), alignment) - len(data))


def size24(size, what):
    if size > MAX_SIZE24:
        raise ValueError(f"{what} of {size} bytes does not fit a 24-bit size")
    return size.to_bytes(3, "little")


def checksum8(data):
    """The byte that makes `data` plus itself sum to zero modulo 256."""
    return -sum(data) & 0xFF
