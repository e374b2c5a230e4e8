#!/usr/bin/python3
"""Converts the linker's ELF static PIE into a PE32+ image that UEFI firmware loads.

The ELF is linked at 0x1000 with page-aligned segments, so each loadable segment becomes one
section at RVA = virtual address, and the PE image base is 0. Every relocation must be
R_X86_64_RELATIVE: its addend (an RVA) is stored at its place and the place is listed in .reloc
as a DIR64 fix-up, which the firmware's loader applies at the address it chooses. There is no
start-up code. With --hii, a .rsrc section carries the string package list as the resource
("HII", 1, language 0) from which the loader publishes the image's package list.

usage: elf_to_pe.py [--subsystem 10|11] [--hii PACKAGES] INPUT.elf OUTPUT.efi
"""

import argparse
import struct
import sys

# ELF
ELF_MAGIC = b"\x7fELF"
ELFCLASS64 = 2
ELFDATA2LSB = 1
ET_DYN = 3
EM_X86_64 = 62
PT_LOAD = 1
PT_DYNAMIC = 2
PT_INTERP = 3
PT_TLS = 7
PF_X, PF_W, PF_R = 1, 2, 4
DT_NULL, DT_NEEDED, DT_RELA, DT_RELASZ, DT_RELAENT = 0, 1, 7, 8, 9
DT_REL, DT_TEXTREL, DT_JMPREL = 17, 22, 23
R_X86_64_RELATIVE = 8
ELF_HEADER = struct.Struct("<16sHHIQQQIHHHHHH")
PROGRAM_HEADER = struct.Struct("<IIQQQQQQ")
DYNAMIC_ENTRY = struct.Struct("<qQ")
RELA_ENTRY = struct.Struct("<QQq")

# PE/COFF
DOS_HEADER_SIZE = 0x40
PE_HEADER_OFFSET = DOS_HEADER_SIZE
MACHINE_X64 = 0x8664
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_LARGE_ADDRESS_AWARE = 0x0020
PE32_PLUS_MAGIC = 0x20B
SECTION_ALIGNMENT = 0x1000
FILE_ALIGNMENT = 0x200
SIZE_OF_HEADERS = 0x400
DLL_CHARACTERISTICS_NX_COMPAT = 0x0100
DIRECTORY_COUNT = 16
DIRECTORY_RESOURCE = 2
DIRECTORY_BASE_RELOCATION = 5
COFF_HEADER = struct.Struct("<4sHHIIIHH")
OPTIONAL_HEADER = struct.Struct("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII")
DATA_DIRECTORY = struct.Struct("<II")
SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")
OPTIONAL_HEADER_SIZE = OPTIONAL_HEADER.size + DIRECTORY_COUNT * DATA_DIRECTORY.size
SCN_CODE = 0x00000020
SCN_INITIALIZED_DATA = 0x00000040
SCN_DISCARDABLE = 0x02000000
SCN_READ = 0x40000000
SCN_EXECUTE = 0x20000000
SCN_WRITE = 0x80000000
SECTION_READ_ONLY = SCN_READ | SCN_INITIALIZED_DATA  # 0x40000040
SECTION_CODE = SCN_READ | SCN_EXECUTE | SCN_CODE  # 0x60000020
SECTION_DATA = SCN_READ | SCN_WRITE | SCN_INITIALIZED_DATA  # 0xC0000040
SECTION_RELOC = SCN_READ | SCN_DISCARDABLE | SCN_INITIALIZED_DATA  # 0x42000040
SECTION_RESOURCE = SECTION_READ_ONLY
REL_BASED_ABSOLUTE = 0
REL_BASED_DIR64 = 10
PAGE_MASK = 0xFFF
SUBSYSTEM_APPLICATION = 10
SUBSYSTEM_BOOT_SERVICE_DRIVER = 11

# Resource directory
RESOURCE_DIRECTORY = struct.Struct("<IIHHHH")
RESOURCE_ENTRY = struct.Struct("<II")
RESOURCE_DATA_ENTRY = struct.Struct("<IIII")
RESOURCE_NAME_IS_STRING = 0x80000000
RESOURCE_DATA_IS_DIRECTORY = 0x80000000
HII_RESOURCE_TYPE = "HII"
HII_RESOURCE_NAME = 1
HII_RESOURCE_LANGUAGE = 0
RESOURCE_DATA_ALIGNMENT = 8


class Refusal(Exception):
    """The ELF is not an image this converter can turn into a correct PE."""


def AlignUp(value, alignment):
    return (value + alignment - 1) & ~(alignment - 1)


class Segment:
    def __init__(self, vaddr, memsz, flags, data):
        self.vaddr = vaddr
        self.memsz = memsz
        self.flags = flags
        self.data = bytearray(data)

    def Holds(self, vaddr, size):
        return self.vaddr <= vaddr and vaddr + size <= self.vaddr + len(self.data)


def Unpack(layout, data, offset, what):
    if offset < 0 or offset + layout.size > len(data):
        raise Refusal(f"{what} lies outside the file")
    return layout.unpack_from(data, offset)


def ReadElf(elf):
    (ident, e_type, machine, _, entry, phoff, _, _, _, phentsize, phnum, _, _, _) = Unpack(
        ELF_HEADER, elf, 0, "the ELF header")
    if ident[:4] != ELF_MAGIC or ident[4] != ELFCLASS64 or ident[5] != ELFDATA2LSB:
        raise Refusal("not a little-endian ELF64 file")
    if e_type != ET_DYN or machine != EM_X86_64:
        raise Refusal("not an x86-64 position-independent executable (link with -static -pie)")
    if phentsize != PROGRAM_HEADER.size:
        raise Refusal("unexpected program header size")
    segments = []
    dynamic = None
    for index in range(phnum):
        p_type, flags, offset, vaddr, _, filesz, memsz, _ = Unpack(
            PROGRAM_HEADER, elf, phoff + index * phentsize, "a program header")
        if p_type == PT_TLS:
            raise Refusal("the image has thread-local storage (PT_TLS); firmware has no thread pointer")
        if p_type == PT_INTERP:
            raise Refusal("the image asks for a dynamic linker (PT_INTERP)")
        if p_type == PT_DYNAMIC:
            dynamic = (offset, filesz)
        if p_type != PT_LOAD:
            continue
        if vaddr % SECTION_ALIGNMENT != 0:
            raise Refusal(f"segment at {vaddr:#x} is not page-aligned")
        if filesz > memsz or offset + filesz > len(elf):
            raise Refusal(f"segment at {vaddr:#x} has an impossible size")
        if flags & PF_W and flags & PF_X:
            raise Refusal(f"segment at {vaddr:#x} is both writable and executable")
        segments.append(Segment(vaddr, memsz, flags, elf[offset:offset + filesz]))
    if not segments:
        raise Refusal("the image has no loadable segment")
    segments.sort(key=lambda segment: segment.vaddr)
    for before, after in zip(segments, segments[1:]):
        if before.vaddr + before.memsz > after.vaddr:
            raise Refusal(f"segments at {before.vaddr:#x} and {after.vaddr:#x} overlap")
    if segments[0].vaddr < SIZE_OF_HEADERS:
        raise Refusal("the first segment leaves no room for the PE headers (link at 0x1000)")
    if not any(s.flags & PF_X and s.vaddr <= entry < s.vaddr + s.memsz for s in segments):
        raise Refusal(f"the entry point {entry:#x} is not in executable code")
    return entry, segments, dynamic


def ReadRelocations(elf, dynamic):
    """The places of all relocations, with their addends; refuses anything but RELATIVE."""
    if dynamic is None:
        return None, 0
    offset, size = dynamic
    tags = {}
    for index in range(size // DYNAMIC_ENTRY.size):
        tag, value = Unpack(DYNAMIC_ENTRY, elf, offset + index * DYNAMIC_ENTRY.size, "dynamic")
        if tag == DT_NULL:
            break
        if tag == DT_NEEDED:
            raise Refusal("the image needs a shared library (DT_NEEDED)")
        if tag == DT_JMPREL:
            raise Refusal("the image has PLT relocations (DT_JMPREL)")
        if tag == DT_REL:
            raise Refusal("the image has REL relocations; only RELA is understood")
        if tag == DT_TEXTREL:
            raise Refusal("the image relocates its code (DT_TEXTREL)")
        tags[tag] = value
    if DT_RELA not in tags:
        return None, 0
    table, table_size = tags[DT_RELA], tags.get(DT_RELASZ, 0)
    if tags.get(DT_RELAENT, RELA_ENTRY.size) != RELA_ENTRY.size:
        raise Refusal("unexpected RELA entry size")
    return table, table_size


def SegmentAt(segments, vaddr, size):
    for segment in segments:
        if segment.Holds(vaddr, size):
            return segment
    return None


def ApplyRelocations(segments, table, table_size):
    """Stores each addend at its place, zeroes the table, and returns the places."""
    if table is None or table_size == 0:
        return []
    holder = SegmentAt(segments, table, table_size)
    if holder is None:
        raise Refusal("the relocation table is not inside a segment's file contents")
    start = table - holder.vaddr
    raw = bytes(holder.data[start:start + table_size])
    places = []
    for entry in range(table_size // RELA_ENTRY.size):
        place, info, addend = RELA_ENTRY.unpack_from(raw, entry * RELA_ENTRY.size)
        kind = info & 0xFFFFFFFF
        if kind != R_X86_64_RELATIVE:
            raise Refusal(f"relocation type {kind} at {place:#x}; only R_X86_64_RELATIVE is allowed")
        target = SegmentAt(segments, place, 8)
        if target is None:
            raise Refusal(f"relocation at {place:#x} is not inside a segment's file contents")
        struct.pack_into("<q", target.data, place - target.vaddr, addend)
        places.append(place)
    holder.data[start:start + table_size] = bytes(table_size)
    return sorted(places)


def BuildRelocSection(places):
    """Base relocation blocks, one per 4 KiB page, each padded to 4 bytes."""
    blocks = bytearray()
    index = 0
    while index < len(places):
        page = places[index] & ~PAGE_MASK
        entries = []
        while index < len(places) and places[index] & ~PAGE_MASK == page:
            entries.append(REL_BASED_DIR64 << 12 | places[index] & PAGE_MASK)
            index += 1
        if len(entries) % 2:
            entries.append(REL_BASED_ABSOLUTE << 12)
        blocks += struct.pack("<II", page, 8 + 2 * len(entries))
        blocks += struct.pack(f"<{len(entries)}H", *entries)
    return bytes(blocks)


def BuildResourceSection(package_list, section_rva):
    """A resource tree with one leaf: type "HII" (a name), id 1, language 0, the raw bytes."""
    root = 0
    type_entry = root + RESOURCE_DIRECTORY.size
    name_directory = type_entry + RESOURCE_ENTRY.size
    name_entry = name_directory + RESOURCE_DIRECTORY.size
    language_directory = name_entry + RESOURCE_ENTRY.size
    language_entry = language_directory + RESOURCE_DIRECTORY.size
    data_entry = language_entry + RESOURCE_ENTRY.size
    type_name = data_entry + RESOURCE_DATA_ENTRY.size
    type_name_bytes = struct.pack("<H", len(HII_RESOURCE_TYPE)) + HII_RESOURCE_TYPE.encode("utf-16-le")
    data = AlignUp(type_name + len(type_name_bytes), RESOURCE_DATA_ALIGNMENT)

    section = bytearray(data + len(package_list))
    RESOURCE_DIRECTORY.pack_into(section, root, 0, 0, 0, 0, 1, 0)
    RESOURCE_ENTRY.pack_into(section, type_entry, RESOURCE_NAME_IS_STRING | type_name,
                             RESOURCE_DATA_IS_DIRECTORY | name_directory)
    RESOURCE_DIRECTORY.pack_into(section, name_directory, 0, 0, 0, 0, 0, 1)
    RESOURCE_ENTRY.pack_into(section, name_entry, HII_RESOURCE_NAME,
                             RESOURCE_DATA_IS_DIRECTORY | language_directory)
    RESOURCE_DIRECTORY.pack_into(section, language_directory, 0, 0, 0, 0, 0, 1)
    RESOURCE_ENTRY.pack_into(section, language_entry, HII_RESOURCE_LANGUAGE, data_entry)
    RESOURCE_DATA_ENTRY.pack_into(section, data_entry, section_rva + data, len(package_list), 0, 0)
    section[type_name:type_name + len(type_name_bytes)] = type_name_bytes
    section[data:] = package_list
    return bytes(section)


class Section:
    def __init__(self, name, rva, virtual_size, characteristics, data):
        self.name = name
        self.rva = rva
        self.virtual_size = virtual_size
        self.characteristics = characteristics
        self.data = data
        self.file_offset = 0


def SectionFor(segment):
    if segment.flags & PF_X:
        return Section(b".text", segment.vaddr, segment.memsz, SECTION_CODE, segment.data)
    if segment.flags & PF_W:
        return Section(b".data", segment.vaddr, segment.memsz, SECTION_DATA, segment.data)
    return Section(b".rdata", segment.vaddr, segment.memsz, SECTION_READ_ONLY, segment.data)


def BuildPe(entry, sections, directories, subsystem):
    offset = SIZE_OF_HEADERS
    for section in sections:
        section.file_offset = offset
        offset += AlignUp(len(section.data), FILE_ALIGNMENT)
    image_end = max(s.rva + max(s.virtual_size, len(s.data)) for s in sections)
    size_of_image = AlignUp(image_end, SECTION_ALIGNMENT)

    def RawSize(section):
        return AlignUp(len(section.data), FILE_ALIGNMENT)

    code = [s for s in sections if s.characteristics & SCN_CODE]
    size_of_code = sum(RawSize(s) for s in code)
    size_of_data = sum(RawSize(s) for s in sections if s.characteristics & SCN_INITIALIZED_DATA)
    base_of_code = code[0].rva if code else 0

    headers = bytearray(SIZE_OF_HEADERS)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, PE_HEADER_OFFSET)
    position = PE_HEADER_OFFSET
    COFF_HEADER.pack_into(headers, position, b"PE\0\0", MACHINE_X64, len(sections), 0, 0, 0,
                          OPTIONAL_HEADER_SIZE,
                          IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_LARGE_ADDRESS_AWARE)
    position += COFF_HEADER.size
    OPTIONAL_HEADER.pack_into(
        headers, position, PE32_PLUS_MAGIC, 0, 0, size_of_code, size_of_data, 0, entry,
        base_of_code, 0, SECTION_ALIGNMENT, FILE_ALIGNMENT, 0, 0, 0, 0, 0, 0, 0, size_of_image,
        SIZE_OF_HEADERS, 0, subsystem, DLL_CHARACTERISTICS_NX_COMPAT, 0, 0, 0, 0, 0,
        DIRECTORY_COUNT)
    position += OPTIONAL_HEADER.size
    for index in range(DIRECTORY_COUNT):
        DATA_DIRECTORY.pack_into(headers, position, *directories.get(index, (0, 0)))
        position += DATA_DIRECTORY.size
    for section in sections:
        SECTION_HEADER.pack_into(headers, position, section.name, section.virtual_size,
                                 section.rva, RawSize(section), section.file_offset, 0, 0, 0, 0,
                                 section.characteristics)
        position += SECTION_HEADER.size
    if position > SIZE_OF_HEADERS:
        raise Refusal("too many sections for the PE headers")

    image = bytearray(headers)
    for section in sections:
        image += section.data
        image += bytes(RawSize(section) - len(section.data))
    return bytes(image)


def Convert(elf, subsystem, package_list=None):
    entry, segments, dynamic = ReadElf(elf)
    table, table_size = ReadRelocations(elf, dynamic)
    places = ApplyRelocations(segments, table, table_size)
    sections = [SectionFor(segment) for segment in segments]
    directories = {}
    next_rva = AlignUp(max(s.rva + s.virtual_size for s in sections), SECTION_ALIGNMENT)
    if package_list is not None:
        resource = BuildResourceSection(package_list, next_rva)
        sections.append(Section(b".rsrc", next_rva, len(resource), SECTION_RESOURCE, resource))
        directories[DIRECTORY_RESOURCE] = (next_rva, len(resource))
        next_rva = AlignUp(next_rva + len(resource), SECTION_ALIGNMENT)
    if places:
        reloc = BuildRelocSection(places)
        sections.append(Section(b".reloc", next_rva, len(reloc), SECTION_RELOC, reloc))
        directories[DIRECTORY_BASE_RELOCATION] = (next_rva, len(reloc))
    return BuildPe(entry, sections, directories, subsystem)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--subsystem", type=int, default=SUBSYSTEM_BOOT_SERVICE_DRIVER,
                        choices=[SUBSYSTEM_APPLICATION, SUBSYSTEM_BOOT_SERVICE_DRIVER],
                        help="10 for an application, 11 for a boot-service driver (default)")
    parser.add_argument("--hii", metavar="PACKAGES",
                        help="a package list to carry as the image's HII resource")
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    try:
        with open(args.input, "rb") as file:
            elf = file.read()
        package_list = None
        if args.hii:
            with open(args.hii, "rb") as file:
                package_list = file.read()
        image = Convert(elf, args.subsystem, package_list)
    except (OSError, Refusal) as error:
        print(f"elf_to_pe: {args.input}: {error}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as file:
        file.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
