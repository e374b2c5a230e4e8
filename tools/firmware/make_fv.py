#!/usr/bin/python3
"""Builds a firmware volume that holds the given firmware files, in their order.

    make_fv.py --output Foyer.fv Foyer.ffs Board.ffs

The volume has the FFS2 file system, erase polarity 1 and one run of 4096-byte blocks. Files
start 8-aligned; the gaps between them and the free space after the last are 0xFF, and the
volume is padded to a whole number of blocks. Layouts follow the firmware storage chapter of
the PI standard.
"""

import argparse
import struct
import sys

from firmware_layout import ERASED_BYTE, align_up, pad_to, parse_guid

EFI_FIRMWARE_FILE_SYSTEM2_GUID = "8C8CE578-8A3D-4F1C-9935-896185C32DD3"
FV_SIGNATURE = b"_FVH"
FV_REVISION = 2
FV_BLOCK_SIZE = 4096
FILE_ALIGNMENT = 8

# Readable and read-enabled, sticky writes, memory mapped, erase polarity 1, 8-byte alignment.
EFI_FVB2_READ_ENABLED_CAP = 0x00000002
EFI_FVB2_READ_STATUS = 0x00000004
EFI_FVB2_STICKY_WRITE = 0x00000200
EFI_FVB2_MEMORY_MAPPED = 0x00000400
EFI_FVB2_ERASE_POLARITY = 0x00000800
EFI_FVB2_ALIGNMENT_8 = 0x00030000
FV_ATTRIBUTES = (EFI_FVB2_READ_ENABLED_CAP | EFI_FVB2_READ_STATUS | EFI_FVB2_STICKY_WRITE
                 | EFI_FVB2_MEMORY_MAPPED | EFI_FVB2_ERASE_POLARITY | EFI_FVB2_ALIGNMENT_8)

# ZeroVector, FileSystemGuid, FvLength, Signature, Attributes, HeaderLength, Checksum,
# ExtHeaderOffset, Reserved, Revision; then the block map.
FV_HEADER = struct.Struct("<16s16sQ4sIHHHBB")
BLOCK_MAP_ENTRY = struct.Struct("<II")  # NumBlocks, Length; a zero entry ends the map
FV_HEADER_LENGTH = FV_HEADER.size + 2 * BLOCK_MAP_ENTRY.size
CHECKSUM_OFFSET = 50
FFS_SIZE_OFFSET = 20
FFS_HEADER_LENGTH = 24


def file_size(ffs):
    """The size that a firmware file's header states."""
    return int.from_bytes(ffs[FFS_SIZE_OFFSET:FFS_SIZE_OFFSET + 3], "little")


def checksum16(data):
    """The 16-bit word that makes the words of `data` plus itself sum to zero."""
    words = struct.unpack(f"<{len(data) // 2}H", data)
    return -sum(words) & 0xFFFF


def volume(files):
    """The bytes of a volume holding `files` (each the bytes of one FFS file)."""
    body = bytearray()
    for number, ffs in enumerate(files, start=1):
        if len(ffs) < FFS_SIZE_OFFSET + 3 or file_size(ffs) != len(ffs):
            raise ValueError(f"firmware file {number}: its length differs from the size in its "
                             "header")
        body = bytearray(pad_to(bytes(body), FILE_ALIGNMENT, ERASED_BYTE))
        body += ffs
    # Free space too small for a file header reads as a damaged file, so it is either none at
    # all or at least one header long.
    used = FV_HEADER_LENGTH + len(body)
    length = align_up(used, FV_BLOCK_SIZE)
    if 0 < length - used < FFS_HEADER_LENGTH:
        length += FV_BLOCK_SIZE
    header = bytearray(FV_HEADER.pack(bytes(16), parse_guid(EFI_FIRMWARE_FILE_SYSTEM2_GUID),
                                      length, FV_SIGNATURE, FV_ATTRIBUTES, FV_HEADER_LENGTH,
                                      0, 0, 0, FV_REVISION))
    header += BLOCK_MAP_ENTRY.pack(length // FV_BLOCK_SIZE, FV_BLOCK_SIZE)
    header += BLOCK_MAP_ENTRY.pack(0, 0)
    struct.pack_into("<H", header, CHECKSUM_OFFSET, checksum16(header))
    image = bytes(header) + bytes(body)
    return image + bytes([ERASED_BYTE]) * (length - len(image))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("files", nargs="+", help="firmware files to put into the volume")
    args = parser.parse_args(argv)
    try:
        files = []
        for path in args.files:
            with open(path, "rb") as source:
                files.append(source.read())
        data = volume(files)
    except (OSError, ValueError) as error:
        print(f"make_fv: {error}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as output:
        output.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
