#!/usr/bin/python3
"""The signing key of update capsules: makes a development key pair and writes the public half
as the board's build setting.

    capsule_key.py make-dev-key KEY.pem             a new RSA-2048 key, unless KEY.pem exists
    capsule_key.py public-source KEY.pem OUT.cpp    the public key as the board's C++ constants

KEY.pem may hold a private key or only a public one. The development key lives in the build
folder and is never committed; a board maker passes its own public key to the build instead.
"""

import sys
from pathlib import Path

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa

KEY_BITS = 2048
PUBLIC_EXPONENT = 65537


def make_dev_key(path):
    path = Path(path)
    if path.exists():
        return
    key = rsa.generate_private_key(public_exponent=PUBLIC_EXPONENT, key_size=KEY_BITS)
    path.parent.mkdir(parents=True, exist_ok=True)
    staged = path.with_suffix(".new")
    staged.write_bytes(key.private_bytes(serialization.Encoding.PEM,
                                         serialization.PrivateFormat.PKCS8,
                                         serialization.NoEncryption()))
    staged.chmod(0o600)
    staged.replace(path)


def load_public_key(path):
    data = Path(path).read_bytes()
    if b"PRIVATE KEY" in data:
        return serialization.load_pem_private_key(data, password=None).public_key()
    return serialization.load_pem_public_key(data)


def byte_rows(data, indent="    "):
    rows = []
    for start in range(0, len(data), 12):
        rows.append(indent + ", ".join(f"0x{b:02x}" for b in data[start:start + 12]) + ",")
    return "\n".join(rows)


def public_source(key_path, out_path):
    numbers = load_public_key(key_path).public_numbers()
    if numbers.n.bit_length() != KEY_BITS:
        sys.exit(f"capsule_key: {key_path} is not an RSA-{KEY_BITS} key")
    modulus = numbers.n.to_bytes(KEY_BITS // 8, "big")
    exponent = numbers.e.to_bytes((numbers.e.bit_length() + 7) // 8, "big")
    text = f"""// Written by tools/capsule/capsule_key.py from the build's capsule key: do not edit.
#include "reference-board/drivers/flash/board_capsule.h"

const uint8_t kCapsuleKeyModulus[kCapsuleKeyBytes] = {{
{byte_rows(modulus)}
}};
const uint8_t kCapsuleKeyExponent[] = {{{", ".join(f"0x{b:02x}" for b in exponent)}}};
const size_t kCapsuleKeyExponentSize = sizeof(kCapsuleKeyExponent);
"""
    out = Path(out_path)
    if not out.exists() or out.read_text() != text:
        out.write_text(text)


def main(argv):
    if len(argv) == 3 and argv[1] == "make-dev-key":
        make_dev_key(argv[2])
    elif len(argv) == 4 and argv[1] == "public-source":
        public_source(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
