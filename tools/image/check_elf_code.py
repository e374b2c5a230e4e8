#!/usr/bin/python3
"""Fails when the code of a firmware ELF image could not run under UEFI.

It looks for stores and loads below the stack pointer (the red zone, which interrupts on the
firmware's stack overwrite), system calls, %fs/%gs accesses (there is no thread pointer) and
AVX registers (the firmware does not enable them). Indexed forms such as -8(%rsp,%rax,8) address
memory above the stack pointer and do not count.

usage: check_elf_code.py [--objdump PROGRAM] IMAGE.elf
"""

import argparse
import re
import subprocess
import sys

FORBIDDEN = re.compile(r"[ \t,*]-\d+\(%rsp\)|\tsyscall|%[fg]s:|%[yz]mm")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
SHOWN_HITS = 10


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="llvm-objdump-14")
    parser.add_argument("image")
    args = parser.parse_args()
    try:
        listing = subprocess.run([args.objdump, "-d", "--no-show-raw-insn", args.image],
                                 check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"check_elf_code: cannot disassemble {args.image}: {error}", file=sys.stderr)
        return 1
    function = "?"
    hits = []
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            function = match.group(1)
        elif FORBIDDEN.search(line):
            hits.append(f"  {function}: {line.strip()}")
    if hits:
        print(f"check_elf_code: {args.image}: firmware cannot run {len(hits)} of its "
              "instructions (red zone, system call, %fs/%gs or AVX):", file=sys.stderr)
        print("\n".join(hits[:SHOWN_HITS]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(Main())
