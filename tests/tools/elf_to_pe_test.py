#!/usr/bin/python3
"""Tests of tools/image/elf_to_pe.py on small images linked here with clang and lld 14: what the
firmware's loader will read (headers, sections, fix-ups, the HII resource), and the refusals."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "image"))
import elf_to_pe  # noqa: E402

CLANG = "clang-14"
LLD = "ld.lld-14"
COMPILE = [CLANG, "--target=x86_64-linux-musl", "-O2", "-mno-red-zone",
           "-fno-stack-protector", "-ffreestanding", "-nostdlibinc", "-c"]
IMAGE_LINK = [LLD, "-static", "-pie", "--no-dynamic-linker", "-z", "text", "-z", "norelro",
              "-z", "separate-loadable-segments", "-z", "max-page-size=4096",
              "--image-base=0x1000", "-e", "efi_main"]

# A table of pointers: every entry needs a fix-up at load time.
POINTERS = r"""
static int values[3];
int *table[] = {&values[0], &values[1], &values[2]};
__attribute__((ms_abi)) long efi_main(void *image, void *system) {
  return (long)table[(long)image & 1];
}
"""
THREAD_LOCAL = r"""
__thread int counter;
__attribute__((ms_abi)) long efi_main(void *image, void *system) { return ++counter; }
"""
LIBRARY = "int shared_value;\n"
NEEDS_LIBRARY = r"""
extern int shared_value;
__attribute__((ms_abi)) long efi_main(void *image, void *system) { return shared_value; }
"""
# Linked as a shared object, a default-visibility variable is preemptible: its address needs a
# symbolic relocation, which the loader cannot apply.
SYMBOLIC = r"""
int value;
int *pointer = &value;
__attribute__((ms_abi)) long efi_main(void *image, void *system) { return *pointer; }
"""

PE_SIGNATURE = b"PE\0\0"
SUBSYSTEM_OFFSET = 68  # in the optional header
DIRECTORIES_OFFSET = 112


class Pe:
    """Reads a PE image the way a firmware loader does, from the file's own offsets."""

    def __init__(self, data):
        self.data = data
        self.header = struct.unpack_from("<I", data, 0x3C)[0]
        (self.signature, self.machine, count, _, _, _, optional_size,
         self.characteristics) = elf_to_pe.COFF_HEADER.unpack_from(data, self.header)
        self.optional = self.header + elf_to_pe.COFF_HEADER.size
        fields = elf_to_pe.OPTIONAL_HEADER.unpack_from(data, self.optional)
        self.magic, self.entry, self.image_base = fields[0], fields[6], fields[8]
        self.size_of_image, self.size_of_headers = fields[18], fields[19]
        self.subsystem = struct.unpack_from("<H", data, self.optional + SUBSYSTEM_OFFSET)[0]
        self.directories = [elf_to_pe.DATA_DIRECTORY.unpack_from(
            data, self.optional + DIRECTORIES_OFFSET + 8 * i) for i in range(16)]
        self.sections = []
        position = self.optional + optional_size
        for _ in range(count):
            (name, virtual_size, rva, raw_size, raw_offset, *_, flags) = \
                elf_to_pe.SECTION_HEADER.unpack_from(data, position)
            self.sections.append((name.rstrip(b"\0"), rva, virtual_size, raw_offset, raw_size,
                                  flags))
            position += elf_to_pe.SECTION_HEADER.size

    def Load(self):
        """The image as the loader lays it out in memory, at base 0."""
        memory = bytearray(self.size_of_image)
        for _, rva, virtual_size, raw_offset, raw_size, _ in self.sections:
            size = min(virtual_size, raw_size)
            memory[rva:rva + size] = self.data[raw_offset:raw_offset + size]
        return memory

    def Fixups(self, memory):
        """The places of the DIR64 fix-ups, and the size of each block."""
        rva, size = self.directories[elf_to_pe.DIRECTORY_BASE_RELOCATION]
        places, block_sizes, position = [], [], rva
        while position < rva + size:
            page, block_size = struct.unpack_from("<II", memory, position)
            for offset in range(position + 8, position + block_size, 2):
                entry = struct.unpack_from("<H", memory, offset)[0]
                if entry >> 12 == elf_to_pe.REL_BASED_DIR64:
                    places.append(page + (entry & 0xFFF))
                else:
                    assert entry >> 12 == elf_to_pe.REL_BASED_ABSOLUTE, entry
            block_sizes.append(block_size)
            position += block_size
        return places, block_sizes

    def HiiResource(self, memory):
        """Follows type "HII" (by name), then the first name and language, to the data."""
        rva, _ = self.directories[elf_to_pe.DIRECTORY_RESOURCE]

        def Entries(directory):
            named, ids = struct.unpack_from("<HH", memory, rva + directory + 12)
            return [struct.unpack_from("<II", memory, rva + directory + 16 + 8 * i)
                    for i in range(named + ids)]

        for name, target in Entries(0):
            if not name & elf_to_pe.RESOURCE_NAME_IS_STRING:
                continue
            string = rva + (name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", memory, string)[0]
            if memory[string + 2:string + 2 + 2 * length].decode("utf-16-le") != "HII":
                continue
            name_id, language_directory = Entries(target & 0x7FFFFFFF)[0]
            language, data_entry = Entries(language_directory & 0x7FFFFFFF)[0]
            data_rva, data_size, _, _ = struct.unpack_from("<IIII", memory, rva + data_entry)
            return name_id, language, bytes(memory[data_rva:data_rva + data_size])
        return None


class ElfToPeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def Object(self, name, source, model="-fPIE"):
        path = os.path.join(self.folder.name, name)
        with open(path + ".c", "w") as file:
            file.write(source)
        subprocess.run(COMPILE + [model, path + ".c", "-o", path + ".o"], check=True)
        return path + ".o"

    def Link(self, command):
        output = os.path.join(self.folder.name, "image.elf")
        subprocess.run(command + ["-o", output], check=True)
        with open(output, "rb") as file:
            return file.read()

    def Image(self, source):
        return self.Link(IMAGE_LINK + [self.Object("image", source)])

    def testAnImageLoadsWithEveryPointerFixedUp(self):
        elf = self.Image(POINTERS)
        packages = b"\x11" * 20 + b"\x04\x00\x00\xdf"
        pe = Pe(elf_to_pe.Convert(elf, 11, packages))
        self.assertEqual((pe.signature, pe.machine, pe.characteristics), (PE_SIGNATURE, 0x8664, 0x22))
        self.assertEqual((pe.magic, pe.image_base, pe.subsystem), (0x20B, 0, 11))
        self.assertEqual(pe.size_of_headers, 0x400)
        self.assertEqual(pe.size_of_image % 0x1000, 0)

        _, segments, dynamic = elf_to_pe.ReadElf(elf)
        for segment in segments:
            matching = [s for s in pe.sections if s[1] == segment.vaddr]
            self.assertEqual(len(matching), 1, f"no section at {segment.vaddr:#x}")
            self.assertEqual(matching[0][2], segment.memsz)
        memory = pe.Load()
        text = next(s for s in pe.sections if s[0] == b".text")
        self.assertTrue(text[1] <= pe.entry < text[1] + text[2])

        # Every RELA entry became a DIR64 fix-up whose slot holds the addend (an RVA at base 0).
        table, table_size = elf_to_pe.ReadRelocations(elf, dynamic)
        relocations = {}
        holder = elf_to_pe.SegmentAt(segments, table, table_size)
        for entry in range(table_size // elf_to_pe.RELA_ENTRY.size):
            place, _, addend = elf_to_pe.RELA_ENTRY.unpack_from(
                bytes(holder.data), table - holder.vaddr + entry * elf_to_pe.RELA_ENTRY.size)
            relocations[place] = addend
        self.assertGreaterEqual(len(relocations), 3)
        places, block_sizes = pe.Fixups(memory)
        self.assertEqual(sorted(places), sorted(relocations))
        self.assertTrue(all(size % 4 == 0 for size in block_sizes))
        for place, addend in relocations.items():
            self.assertEqual(struct.unpack_from("<q", memory, place)[0], addend)
        # The loader must not find a second relocation table to apply.
        self.assertEqual(memory[table:table + table_size], bytes(table_size))

        self.assertEqual(pe.HiiResource(memory), (1, 0, packages))

    def testWithoutPackagesThereIsNoResource(self):
        pe = Pe(elf_to_pe.Convert(self.Image(POINTERS), 10))
        self.assertEqual(pe.subsystem, 10)
        self.assertEqual(pe.directories[elf_to_pe.DIRECTORY_RESOURCE], (0, 0))
        self.assertNotIn(b".rsrc", [s[0] for s in pe.sections])

    def testRefusals(self):
        library_object = self.Object("library", LIBRARY, "-fPIC")
        separate = ["-z", "separate-loadable-segments", "--image-base=0x1000", "-e", "efi_main"]
        library = os.path.join(self.folder.name, "libshared.so")
        subprocess.run([LLD, "-shared", library_object, "-o", library], check=True)
        cases = [
            ("thread-local storage", IMAGE_LINK + [self.Object("tls", THREAD_LOCAL)]),
            ("DT_NEEDED", [LLD, "-pie"] + separate + [self.Object("needs", NEEDS_LIBRARY), library]),
            ("only R_X86_64_RELATIVE",
             [LLD, "-shared"] + separate + [self.Object("symbolic", SYMBOLIC, "-fPIC")]),
        ]
        for reason, command in cases:
            with self.subTest(reason):
                with self.assertRaisesRegex(elf_to_pe.Refusal, reason):
                    elf_to_pe.Convert(self.Link(command), 11)

    def testNotAnElf(self):
        with self.assertRaisesRegex(elf_to_pe.Refusal, "ELF64"):
            elf_to_pe.Convert(b"MZ" + bytes(200), 11)


if __name__ == "__main__":
    unittest.main()
