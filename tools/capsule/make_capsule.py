#!/usr/bin/python3
"""Builds and signs an update capsule for the reference board.

    make_capsule.py --driver capsule_flash.efi --payload board.fv --key KEY.pem \\
        --model ZX90M-KESTRL --version 38 04 --date 03/14/2018 --output ZX90M-KESTRL-VORN-3804.CAP

The capsule is the firmware capsule header, the board's block (model, the two version parts, the
date and an RSA-2048 PKCS #1 v1.5 signature over SHA-256), and from the image offset on one
firmware volume: the capsule's flash driver (file 97AF1D95-..., LZMA-compressed) and the payload
that the driver writes. The signature covers every byte of the capsule but its own.
"""

import argparse
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "firmware"))
from firmware_layout import parse_guid  # noqa: E402
import make_ffs  # noqa: E402
import make_fv  # noqa: E402

from cryptography.hazmat.primitives import hashes, serialization  # noqa: E402
from cryptography.hazmat.primitives.asymmetric import padding  # noqa: E402

FIRMWARE_CAPSULE_GUID = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"
FLASH_DRIVER_FILE_GUID = "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A"
PAYLOAD_FILE_GUID = "D3A4E1B6-52C8-4F07-9B3E-6A1D0C8F2E59"

# FIRMWARE_CAPSULE_HEADER: GUID, header size, flags, capsule size, image offset, reserved.
CAPSULE_HEADER = struct.Struct("<16sIIIHH")
# The board's block that follows it: model, version parts, date, signature size, reserved.
BOARD_BLOCK = struct.Struct("<16s4s4s12sII")
SIGNATURE_BYTES = 256
SIGNATURE_OFFSET = CAPSULE_HEADER.size + BOARD_BLOCK.size
# Volumes are found at 4-KiB steps: the image begins on one.
IMAGE_OFFSET = 4096


def fixed_text(text, size, what):
    data = text.encode("ascii")
    if len(data) >= size:
        sys.exit(f"make_capsule: the {what} {text!r} is longer than {size - 1} characters")
    return data + bytes(size - len(data))


def build(driver, payload, key, model, version, date):
    files = [
        make_ffs.firmware_file(FLASH_DRIVER_FILE_GUID, make_ffs.FILE_TYPES["driver"],
                               [make_ffs.lzma_section([make_ffs.pe32_section(driver)]),
                                make_ffs.user_interface_section("CapsuleFlash")]),
        make_ffs.firmware_file(PAYLOAD_FILE_GUID, make_ffs.FILE_TYPES["raw"],
                               [make_ffs.raw_section(payload)]),
    ]
    image = make_fv.volume(files)
    total = IMAGE_OFFSET + len(image)
    header = CAPSULE_HEADER.pack(parse_guid(FIRMWARE_CAPSULE_GUID), IMAGE_OFFSET, 0, total,
                                 IMAGE_OFFSET, 0)
    block = BOARD_BLOCK.pack(fixed_text(model, 16, "model"), fixed_text(version[0], 4, "version"),
                             fixed_text(version[1], 4, "version"), fixed_text(date, 12, "date"),
                             SIGNATURE_BYTES, 0)
    capsule = bytearray(header + block + bytes(IMAGE_OFFSET - SIGNATURE_OFFSET) + image)
    signed = bytes(capsule[:SIGNATURE_OFFSET]) + bytes(capsule[SIGNATURE_OFFSET + SIGNATURE_BYTES:])
    signature = key.sign(signed, padding.PKCS1v15(), hashes.SHA256())
    if len(signature) != SIGNATURE_BYTES:
        sys.exit("make_capsule: the key is not an RSA-2048 key")
    capsule[SIGNATURE_OFFSET:SIGNATURE_OFFSET + SIGNATURE_BYTES] = signature
    return bytes(capsule)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", required=True, help="the capsule's flash driver (PE32)")
    parser.add_argument("--payload", required=True, help="the image the driver writes")
    parser.add_argument("--key", required=True, help="the signing key (PEM)")
    parser.add_argument("--model", required=True)
    parser.add_argument("--version", nargs=2, required=True, metavar=("MAJOR", "MINOR"))
    parser.add_argument("--date", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)
    key = serialization.load_pem_private_key(Path(args.key).read_bytes(), password=None)
    capsule = build(Path(args.driver).read_bytes(), Path(args.payload).read_bytes(), key,
                    args.model, args.version, args.date)
    Path(args.output).write_bytes(capsule)


if __name__ == "__main__":
    main()
