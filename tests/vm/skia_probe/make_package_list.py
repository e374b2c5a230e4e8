#!/usr/bin/python3
"""Writes the probe's package list: a list header and the end package, nothing else. Carried as
the image's HII resource, it shows that the firmware's loader finds the resource and publishes it.

usage: make_package_list.py OUTPUT
"""

import struct
import sys
import uuid

PACKAGE_LIST_GUID = uuid.UUID("4d9e9ab5-79de-4657-99d4-2e559137c147")
LIST_HEADER_SIZE = 20
PACKAGE_HEADER_SIZE = 4
END_PACKAGE_TYPE = 0xDF


def Main():
    end_package = struct.pack("<I", PACKAGE_HEADER_SIZE | END_PACKAGE_TYPE << 24)
    length = LIST_HEADER_SIZE + len(end_package)
    with open(sys.argv[1], "wb") as file:
        file.write(PACKAGE_LIST_GUID.bytes_le + struct.pack("<I", length) + end_package)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
