#!/usr/bin/python3
"""Writes a C++ source file that holds the bytes of a file as a constant array.

The array and its size have external linkage, 16-byte alignment, and the names given:
  extern const uint8_t NAME[];  extern const size_t NAMESize;

usage: embed_bytes.py NAME INPUT OUTPUT.cpp
"""

import sys

BYTES_PER_LINE = 16


def Main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    name, source, output = sys.argv[1:]
    try:
        with open(source, "rb") as file:
            data = file.read()
    except OSError as error:
        print(f"embed_bytes: {error}", file=sys.stderr)
        return 1
    lines = [f"// Generated from {source.rsplit('/', 1)[-1]}; do not edit.",
             "#include <cstddef>", "#include <cstdint>", "",
             f"extern const uint8_t {name}[];", f"extern const size_t {name}Size;", "",
             f"alignas(16) const uint8_t {name}[] = {{"]
    for start in range(0, len(data), BYTES_PER_LINE):
        chunk = data[start:start + BYTES_PER_LINE]
        lines.append("    " + ", ".join(f"0x{byte:02x}" for byte in chunk) + ",")
    if not data:
        lines.append("    0,")
    lines += ["};", f"const size_t {name}Size = {len(data)};", ""]
    with open(output, "w") as file:
        file.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(Main())
