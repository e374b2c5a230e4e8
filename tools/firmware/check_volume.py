#!/usr/bin/python3
"""Checks a firmware volume with an independent parser, UEFIExtract (package uefitool-cli).

    check_volume.py Foyer.fv

UEFIExtract exits 0 even when a checksum is wrong, so its messages are read instead: every
message is a complaint, except the one about a missing volume top file, which only concerns a
whole flash image (a volume of drivers has no reset vector). Its report must show the file as
one FFSv2 volume. Two faults that UEFIExtract lets pass are checked here as well: the volume's
stated length must be the file's size, and every firmware file must be in the valid state.
Exits 0 when the volume is sound, 1 with one line per complaint otherwise.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

UEFIEXTRACT = "UEFIExtract"
ACCEPTED_MESSAGES = (
    "parse: not a single Volume Top File is found, the image may be corrupted",
)
REPORT_SUFFIX = ".report.txt"

FV_LENGTH_OFFSET = 32
FV_HEADER_LENGTH_OFFSET = 48
FV_SIGNATURE_OFFSET = 40
FV_SIGNATURE = b"_FVH"
FFS_HEADER_SIZE = 24
FFS_SIZE_OFFSET = 20
FFS_STATE_OFFSET = 23
FFS_STATE_VALID = 0xF8
FILE_ALIGNMENT = 8
ERASED_BYTE = 0xFF


def run_uefiextract(path):
    """UEFIExtract's messages and its report for a copy of `path`, made in a scratch folder
    because the tool writes its report beside the image."""
    with tempfile.TemporaryDirectory() as scratch:
        image = os.path.join(scratch, "volume.fv")
        shutil.copyfile(path, image)
        result = subprocess.run([UEFIEXTRACT, image, "report"], capture_output=True, text=True,
                                errors="replace", check=False)
        messages = [line.strip() for line in (result.stdout + result.stderr).splitlines()
                    if line.strip()]
        try:
            with open(image + REPORT_SUFFIX, encoding="utf-8", errors="replace") as report:
                return messages, report.read()
        except FileNotFoundError:
            return messages + [f"{UEFIEXTRACT} wrote no report"], ""


def report_rows(report):
    """The report's rows as (type, subtype, size) with the size as a number."""
    rows = []
    for line in report.splitlines()[1:]:
        cells = [cell.strip() for cell in line.split("|")]
        if len(cells) >= 4:
            size = int(cells[3], 16) if cells[3] not in ("", "N/A") else None
            rows.append((cells[0], cells[1], size))
    return rows


def report_complaints(report, image_size):
    rows = report_rows(report)
    volumes = [row for row in rows if row[0] == "Volume"]
    if len(volumes) != 1 or volumes[0][1] != "FFSv2" or volumes[0][2] != image_size:
        return ["the report does not show the image as one FFSv2 volume"]
    return [f"the report shows {kind.lower()} ({subtype or 'no subtype'})"
            for kind, subtype, _ in rows if kind in ("Padding", "Non-UEFI data")]


def own_complaints(data):
    """The faults that UEFIExtract does not name: stated length and file states."""
    if len(data) < FV_HEADER_LENGTH_OFFSET + 2 or \
            data[FV_SIGNATURE_OFFSET:FV_SIGNATURE_OFFSET + 4] != FV_SIGNATURE:
        return ["not a firmware volume"]
    complaints = []
    (length,) = struct.unpack_from("<Q", data, FV_LENGTH_OFFSET)
    if length != len(data):
        complaints.append(f"the volume states {length} bytes but the file has {len(data)}")
    (offset,) = struct.unpack_from("<H", data, FV_HEADER_LENGTH_OFFSET)
    end = min(length, len(data))
    while offset + FFS_HEADER_SIZE <= end:
        header = data[offset:offset + FFS_HEADER_SIZE]
        if header == bytes([ERASED_BYTE]) * FFS_HEADER_SIZE:
            break  # free space
        size = int.from_bytes(header[FFS_SIZE_OFFSET:FFS_SIZE_OFFSET + 3], "little")
        if header[FFS_STATE_OFFSET] != FFS_STATE_VALID:
            complaints.append(f"the file at {offset:#x} has state "
                              f"{header[FFS_STATE_OFFSET]:#04x}, not {FFS_STATE_VALID:#04x}")
        if size < FFS_HEADER_SIZE:
            complaints.append(f"the file at {offset:#x} states a size of {size}")
            break
        offset += (size + FILE_ALIGNMENT - 1) // FILE_ALIGNMENT * FILE_ALIGNMENT
    return complaints


def check_volume(path):
    """Every complaint about the volume at `path`; an empty list when it is sound."""
    with open(path, "rb") as source:
        data = source.read()
    messages, report = run_uefiextract(path)
    complaints = [message for message in messages if message not in ACCEPTED_MESSAGES]
    if report:
        complaints += report_complaints(report, len(data))
    return complaints + own_complaints(data)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("volume")
    args = parser.parse_args(argv)
    if shutil.which(UEFIEXTRACT) is None:
        print(f"check_volume: {UEFIEXTRACT} is missing (package uefitool-cli)", file=sys.stderr)
        return 1
    complaints = check_volume(args.volume)
    for complaint in complaints:
        print(f"{args.volume}: {complaint}", file=sys.stderr)
    return 1 if complaints else 0


if __name__ == "__main__":
    sys.exit(main())
