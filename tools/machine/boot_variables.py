"""Boot options written straight into the reference board's NVRAM file before it starts, as an
installer would have left them: load options, their device paths and the live records of the
firmware's variable store."""

import struct
from pathlib import Path

GLOBAL_VARIABLE_GUID = bytes.fromhex("61dfe48bca93d211aa0d00e098032b8c")  # 8BE4DF61-93CA-11D2-...
NON_VOLATILE_BOOT_RUNTIME = 0x7
LOAD_OPTION_ACTIVE = 0x1
RECORD_START = 0x55AA
RECORD_LIVE = 0x3F
RECORD_HEADER_BYTES = 60
STORE_HEADER_BYTES = 28
VOLUME_HEADER_LENGTH_OFFSET = 48
END_OF_PATH = struct.pack("<BBH", 0x7F, 0xFF, 4)


def disk_path(port=0, end=True):
    """The q35 AHCI disk on a SATA port: PciRoot(0)/Pci(0x1F,0x2)/Sata(port,0xFFFF,0)."""
    acpi = struct.pack("<BBHII", 2, 1, 12, 0x0A0341D0, 0)
    pci = struct.pack("<BBHBB", 1, 1, 6, 2, 0x1F)
    sata = struct.pack("<BBHHHH", 3, 0x12, 10, port, 0xFFFF, 0)
    return acpi + pci + sata + (END_OF_PATH if end else b"")


def file_path(name):
    """A media file-path node for a file name such as \\EFI\\BOOT\\BOOTX64.EFI."""
    encoded = (name + "\0").encode("utf-16-le")
    return struct.pack("<BBH", 4, 4, 4 + len(encoded)) + encoded


def load_option(description, path, optional_data=b""):
    name = (description + "\0").encode("utf-16-le")
    return struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path)) + name + path + optional_data


def add_variables(vars_file, variables):
    """Appends live records to the NVRAM store of a firmware variable file, as the firmware keeps
    them: each a 60-byte header, the UTF-16 name, the data, 4-aligned. A variable is (name, data)
    in the global namespace, or (name, data, guid) with the GUID's 16 bytes as stored."""
    store = bytearray(Path(vars_file).read_bytes())
    position = struct.unpack_from("<H", store, VOLUME_HEADER_LENGTH_OFFSET)[0] + STORE_HEADER_BYTES
    while struct.unpack_from("<H", store, position)[0] == RECORD_START:
        name_size, data_size = struct.unpack_from("<II", store, position + 36)
        position = (position + RECORD_HEADER_BYTES + name_size + data_size + 3) & ~3
    for name, data, *namespace in variables:
        guid = namespace[0] if namespace else GLOBAL_VARIABLE_GUID
        encoded = (name + "\0").encode("utf-16-le")
        header = struct.pack("<HBBIQ16sIII16s", RECORD_START, RECORD_LIVE, 0,
                             NON_VOLATILE_BOOT_RUNTIME, 0, bytes(16), 0, len(encoded), len(data),
                             guid)
        record = header + encoded + data
        store[position:position + len(record)] = record
        position = (position + len(record) + 3) & ~3
    Path(vars_file).write_bytes(bytes(store))
