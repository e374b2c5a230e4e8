"""The reference board's virtual machine: QEMU with Debian's UEFI firmware, the board's loader
started as its boot phase, NVRAM, a boot disk and a USB stick from a state folder, and a QMP
connection through which the tests press keys, move the pointer and take screenshots."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

OVMF_DIR = Path("/usr/share/OVMF")
OVMF_CODE = OVMF_DIR / "OVMF_CODE_4M.fd"
OVMF_VARS = OVMF_DIR / "OVMF_VARS_4M.fd"
GRUB_IMAGE = Path("/usr/lib/grub/x86_64-efi/monolithic/grubx64.efi")

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
MEMORY_MIB = 512
DISK_MIB = 64
USB_MIB = 32
# The flash chip: its first sector holds the label and, after an update, the image's length.
FLASH_TARGET_MIB = 8
FLASH_TARGET_LABEL = b"FOYER FLASH TARGET\0"
FLASH_LENGTH_OFFSET = 32
# The signed capsule that the build makes and that every state's USB stick carries.
CAPSULE_NAME = "ZX90M-KESTRL-VORN-3804.CAP"
POINTER_RANGE = 32767
# Boot modes in which the loader can start the board, with a capsule left in memory.
BOOT_ON_FLASH_UPDATE = 0x12
BOOT_IN_RECOVERY_MODE = 0x20

GRUB_CONFIG = """\
set timeout=5
menuentry "Return to the firmware" {
  exit
}
"""


class MachineError(Exception):
    pass


# A firmware image of one instruction sequence at the reset vector: an x87 instruction, then a
# write to QEMU's debug-exit port. Some hosts open /dev/kvm but fail on such instructions.
KVM_PROBE_CODE = bytes([0x9B, 0xDB, 0xE3,   # fninit
                        0xB0, 0x01,         # mov al, 1
                        0xE6, 0xF4,         # out 0xF4, al
                        0xF4, 0xEB, 0xFE])  # hlt; jmp $
KVM_PROBE_ROM_SIZE = 64 * 1024
KVM_PROBE_RESET_OFFSET = KVM_PROBE_ROM_SIZE - 16
KVM_PROBE_EXIT_PORT = 0xF4
KVM_PROBE_SUCCESS = (1 << 1) | 1  # the debug-exit device exits with (value << 1) | 1
KVM_PROBE_SECONDS = 1.5


def kvm_usable():
    """True when KVM may be opened and runs the firmware's kind of code; FOYER_ACCEL overrides."""
    forced = os.environ.get("FOYER_ACCEL")
    if forced:
        return forced == "kvm"
    if not os.access("/dev/kvm", os.R_OK | os.W_OK):
        return False
    rom = bytearray(b"\xff" * KVM_PROBE_ROM_SIZE)
    rom[KVM_PROBE_RESET_OFFSET:KVM_PROBE_RESET_OFFSET + len(KVM_PROBE_CODE)] = KVM_PROBE_CODE
    with tempfile.NamedTemporaryFile(suffix=".rom") as image:
        image.write(rom)
        image.flush()
        try:
            probe = subprocess.run(
                ["qemu-system-x86_64", "-accel", "kvm", "-machine", "q35", "-nodefaults",
                 "-display", "none", "-bios", image.name,
                 "-device", f"isa-debug-exit,iobase={KVM_PROBE_EXIT_PORT:#x}"],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=KVM_PROBE_SECONDS)
        except subprocess.TimeoutExpired:
            return False
    return probe.returncode == KVM_PROBE_SUCCESS


def make_fat_image(path, size_mib, label, files):
    """A FAT image without partition table, filled with {guest path: host path or bytes}."""
    with open(path, "wb") as image:
        image.truncate(size_mib * 1024 * 1024)
    subprocess.run(["mformat", "-i", str(path), "-v", label, "::"], check=True,
                   capture_output=True)
    made = set()
    for guest_path, content in files.items():
        parts = guest_path.strip("/").split("/")
        for depth in range(1, len(parts)):
            folder = "::/" + "/".join(parts[:depth])
            if folder not in made:
                subprocess.run(["mmd", "-i", str(path), folder], check=True, capture_output=True)
                made.add(folder)
        with tempfile.NamedTemporaryFile() as staged:
            if isinstance(content, (bytes, str)):
                staged.write(content.encode() if isinstance(content, str) else content)
                staged.flush()
                source = staged.name
            else:
                source = str(content)
            subprocess.run(["mcopy", "-i", str(path), source, "::/" + "/".join(parts)],
                           check=True, capture_output=True)


def make_flash_target(path):
    """The scratch disk that stands for the board's flash chip: a label in its first sector."""
    with open(path, "wb") as image:
        image.write(FLASH_TARGET_LABEL + bytes(512 - len(FLASH_TARGET_LABEL)))
        image.truncate(FLASH_TARGET_MIB * 1024 * 1024)


def flashed_image(state_dir):
    """The bytes the last update wrote to the flash chip, or None when none was written."""
    data = (Path(state_dir) / "flash.img").read_bytes()
    length = int.from_bytes(data[FLASH_LENGTH_OFFSET:FLASH_LENGTH_OFFSET + 8], "little")
    return data[512:512 + length] if length else None


def put_on_usb_stick(usb, path):
    """Copies a host file into the USB stick's root folder, replacing one of the same name."""
    subprocess.run(["mcopy", "-o", "-i", str(usb), str(path), "::/" + Path(path).name],
                   check=True, capture_output=True)


# The NVRAM store in vars.fd: after the volume's header (its length a u16 at 48) comes the store's
# 28-byte header, then the records, each 4-aligned: "AA 55", the state (0x3F live), the
# attributes, then the name size at 36, the data size at 40, the vendor GUID at 44 and the
# UTF-16 name at 60, followed by the data.
VARIABLE_HEADER_LENGTH_OFFSET = 48
VARIABLE_STORE_HEADER_SIZE = 28
VARIABLE_RECORD_HEADER_SIZE = 60
VARIABLE_START = b"\xaa\x55"
VARIABLE_LIVE = 0x3F
VARIABLE_NON_VOLATILE_BOOT_SERVICE = 0x3


def _align4(value):
    return (value + 3) & ~3


def put_variable(state_dir, name, guid, data, attributes=VARIABLE_NON_VOLATILE_BOOT_SERVICE):
    """Appends a live non-volatile variable to the state's NVRAM, as the firmware would store it,
    before the machine starts. `guid` is a uuid.UUID; `data` bytes."""
    path = Path(state_dir) / "vars.fd"
    store = bytearray(path.read_bytes())
    at = _align4(int.from_bytes(store[VARIABLE_HEADER_LENGTH_OFFSET:VARIABLE_HEADER_LENGTH_OFFSET
                                      + 2], "little") + VARIABLE_STORE_HEADER_SIZE)
    while store[at:at + 2] == VARIABLE_START:
        name_size = int.from_bytes(store[at + 36:at + 40], "little")
        data_size = int.from_bytes(store[at + 40:at + 44], "little")
        at = _align4(at + VARIABLE_RECORD_HEADER_SIZE + name_size + data_size)
    encoded = (name + "\0").encode("utf-16-le")
    record = bytearray(VARIABLE_RECORD_HEADER_SIZE)
    record[0:2] = VARIABLE_START
    record[2] = VARIABLE_LIVE
    record[4:8] = attributes.to_bytes(4, "little")
    record[36:40] = len(encoded).to_bytes(4, "little")
    record[40:44] = len(data).to_bytes(4, "little")
    record[44:60] = guid.bytes_le
    record += encoded + bytes(data)
    if any(byte != 0xFF for byte in store[at:at + len(record)]):
        raise MachineError("no free space in the NVRAM store")
    store[at:at + len(record)] = record
    path.write_bytes(bytes(store))


def read_variable(state_dir, name, guid):
    """The data of a variable's live record in the state's NVRAM, or None. Read it once the
    machine has stopped. `guid` is a uuid.UUID."""
    store = (Path(state_dir) / "vars.fd").read_bytes()
    at = _align4(int.from_bytes(store[VARIABLE_HEADER_LENGTH_OFFSET:VARIABLE_HEADER_LENGTH_OFFSET
                                      + 2], "little") + VARIABLE_STORE_HEADER_SIZE)
    encoded = (name + "\0").encode("utf-16-le")
    found = None
    while store[at:at + 2] == VARIABLE_START:
        name_size = int.from_bytes(store[at + 36:at + 40], "little")
        data_size = int.from_bytes(store[at + 40:at + 44], "little")
        name_at = at + VARIABLE_RECORD_HEADER_SIZE
        if (store[at + 2] == VARIABLE_LIVE and store[at + 44:at + 60] == guid.bytes_le
                and store[name_at:name_at + name_size] == encoded):
            found = store[name_at + name_size:name_at + name_size + data_size]
        at = _align4(name_at + name_size + data_size)
    return found


def make_state(state_dir, capsule=None):
    """Fills a state folder with what is missing: NVRAM, the boot disk, the USB stick, the flash
    part; and puts `capsule`, when given, on the USB stick."""
    state = Path(state_dir)
    state.mkdir(parents=True, exist_ok=True)
    vars_file = state / "vars.fd"
    if not vars_file.exists():
        shutil.copyfile(OVMF_VARS, vars_file)
    disk = state / "disk.img"
    if not disk.exists():
        make_fat_image(disk, DISK_MIB, "BOOTDISK", {
            "EFI/BOOT/BOOTX64.EFI": GRUB_IMAGE,
            "EFI/BOOT/grub.cfg": GRUB_CONFIG,
            "EFI/debian/grub.cfg": GRUB_CONFIG,
        })
    usb = state / "usb.img"
    if not usb.exists():
        make_fat_image(usb, USB_MIB, "FOYERUSB", {"README.TXT": "Foyer's USB stick.\r\n"})
    if capsule is not None and Path(capsule).exists():
        put_on_usb_stick(usb, capsule)
    flash = state / "flash.img"
    if not flash.exists():
        make_flash_target(flash)
    return state


def boot_mode_words(boot_mode, capsule_name=None):
    """The loader's command line for a start in `boot_mode` with the named file of the USB stick
    (or the boot disk) left in memory as a capsule."""
    words = [f"board-boot-mode=0x{boot_mode:x}"]
    if capsule_name:
        words.append(f"board-capsule={capsule_name}")
    return words


class Machine:
    """One running virtual machine. Use as a context manager; `stop()` ends only this QEMU.
    `loader_words` are the loader's command line (see `boot_mode_words`)."""

    def __init__(self, firmware_dir, state_dir, display="none", extra_args=(), rtc_base=None,
                 network=True, loader_words=(), screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.firmware_dir = Path(firmware_dir)
        # The VGA device's preferred mode; the guest may choose another of the device's modes.
        self.screen = tuple(screen)
        # The mode the guest shows now, as the last screenshot found it: the pointer's absolute
        # range spans it.
        self.surface = self.screen
        self.loader_words = list(loader_words)
        self.state = make_state(state_dir, self.firmware_dir / "reference-board" / CAPSULE_NAME)
        self.display = display
        self.extra_args = list(extra_args)
        self.rtc_base = rtc_base
        self.network = network
        self.process = None
        self.accelerator = "kvm" if kvm_usable() else "tcg"
        self.qmp_file = None
        self.vnc_address = None

    @property
    def loader(self):
        return self.firmware_dir / "reference-board" / "loader.efi"

    @property
    def debug_log(self):
        return self.state / "debug.log"

    @property
    def serial_log(self):
        return self.state / "serial.log"

    def command_line(self):
        qmp_path = self.state / "qmp.sock"
        args = [
            "qemu-system-x86_64", "-machine", "q35,smm=off",
            "-accel", self.accelerator, "-m", str(MEMORY_MIB), "-nodefaults",
            "-drive", f"if=pflash,format=raw,readonly=on,file={OVMF_CODE}",
            "-drive", f"if=pflash,format=raw,file={self.state / 'vars.fd'}",
            "-device", f"VGA,xres={self.screen[0]},yres={self.screen[1]}",
            "-device", "qemu-xhci,id=xhci", "-device", "usb-tablet,bus=xhci.0",
            # The boot disk takes SATA port 0 as an IDE-interface drive, so that a disk the user
            # adds with a plain -drive takes the next free port instead of colliding with it.
            "-drive", f"if=ide,index=0,format=raw,file={self.state / 'disk.img'}",
            "-drive", f"if=none,id=usbstick,format=raw,file={self.state / 'usb.img'}",
            "-device", "usb-storage,drive=usbstick,bus=xhci.0,removable=on",
            # The board's flash chip: the scratch disk that an update writes.
            "-drive", f"if=none,id=flashpart,format=raw,file={self.state / 'flash.img'}",
            "-device", "virtio-blk-pci,drive=flashpart",
            "-kernel", str(self.loader),
            "-debugcon", f"file:{self.debug_log}", "-serial", f"file:{self.serial_log}",
            "-qmp", f"unix:{qmp_path},server=on,wait=off",
        ]
        if self.network:
            # A network card whose user network reaches nothing outside the machine.
            args += ["-netdev", "user,id=net0,restrict=on",
                     "-device", "virtio-net-pci,netdev=net0,romfile="]
        if self.loader_words:
            args += ["-append", " ".join(self.loader_words)]
        if self.rtc_base:
            args += ["-rtc", f"base={self.rtc_base}"]
        if self.display == "none":
            args += ["-display", "none"]
        elif self.display == "vnc":
            display_number = _free_vnc_display()
            self.vnc_address = f"127.0.0.1:{5900 + display_number}"
            args += ["-display", "none", "-vnc", f"127.0.0.1:{display_number}"]
        else:
            args += ["-display", self.display]
        self.qmp_file = qmp_path
        return args + self.extra_args

    def start(self):
        for log in (self.debug_log, self.serial_log):
            log.unlink(missing_ok=True)
        if not self.loader.exists():
            raise MachineError(f"no loader at {self.loader}: build the firmware first")
        self.process = subprocess.Popen(self.command_line(), stdin=subprocess.DEVNULL)
        return self

    def wait(self):
        return self.process.wait()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- logs -----------------------------------------------------------------------------

    def log_text(self):
        try:
            return self.debug_log.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def wait_for_log(self, text, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            log = self.log_text()
            if text in log:
                return log
            if self.process.poll() is not None:
                raise MachineError(f"QEMU ended before {text!r} appeared:\n{log[-2000:]}")
            self._check_exception()
            time.sleep(0.2)
        raise MachineError(f"{text!r} did not appear within {timeout} s:\n{self.log_text()[-2000:]}")

    def _check_exception(self):
        try:
            serial = self.serial_log.read_text(errors="replace")
        except FileNotFoundError:
            return
        if "X64 Exception" in serial or "!!!! X64 Exception" in serial:
            raise MachineError("the guest took a CPU exception:\n" + serial[-3000:])

    # --- QMP ------------------------------------------------------------------------------

    def qmp(self, command, **arguments):
        deadline = time.monotonic() + 10
        while True:
            try:
                connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                connection.connect(str(self.qmp_file))
                break
            except (FileNotFoundError, ConnectionRefusedError):
                connection.close()
                if time.monotonic() > deadline:
                    raise MachineError("QMP did not answer")
                time.sleep(0.1)
        with connection:
            reader = connection.makefile("r")
            json.loads(reader.readline())
            connection.sendall(json.dumps({"execute": "qmp_capabilities"}).encode())
            _read_reply(reader)
            message = {"execute": command}
            if arguments:
                message["arguments"] = arguments
            connection.sendall(json.dumps(message).encode())
            return _read_reply(reader)

    def screenshot(self, path):
        path = Path(path).resolve()
        self.qmp("screendump", filename=str(path), format="png")
        self.surface = _png_size(path) or self.surface
        return path

    def press(self, *keys, hold_ms=80):
        """Presses keys together, by QEMU's key names ('ret', 'f2', 'delete', 'shift', 'a')."""
        self.qmp("send-key", keys=[{"type": "qcode", "data": key} for key in keys],
                 **{"hold-time": hold_ms})

    def point(self, x, y, buttons=()):
        """Moves the tablet to a screen position and sets which buttons are down."""
        width, height = self.surface
        events = [
            {"type": "abs", "data": {"axis": "x", "value": x * POINTER_RANGE // width}},
            {"type": "abs", "data": {"axis": "y", "value": y * POINTER_RANGE // height}},
        ]
        for button in ("left", "right", "middle"):
            events.append({"type": "btn", "data": {"down": button in buttons, "button": button}})
        self.qmp("input-send-event", events=events)

    def click(self, x, y, button="left"):
        self.point(x, y)
        time.sleep(0.1)
        self.point(x, y, buttons=(button,))
        time.sleep(0.1)
        self.point(x, y)


# A PNG file starts with its 8-byte signature and the IHDR chunk: width and height, big-endian,
# at 16 and 20.
PNG_SIZE_OFFSET = 16


def _png_size(path):
    try:
        with open(path, "rb") as image:
            head = image.read(PNG_SIZE_OFFSET + 8)
    except OSError:
        return None
    if len(head) < PNG_SIZE_OFFSET + 8:
        return None
    return (int.from_bytes(head[PNG_SIZE_OFFSET:PNG_SIZE_OFFSET + 4], "big"),
            int.from_bytes(head[PNG_SIZE_OFFSET + 4:PNG_SIZE_OFFSET + 8], "big"))


def _read_reply(reader):
    while True:
        line = reader.readline()
        if not line:
            raise MachineError("QMP closed the connection")
        message = json.loads(line)
        if "return" in message:
            return message["return"]
        if "error" in message:
            raise MachineError(f"QMP error: {message['error']}")


def _free_vnc_display():
    for display_number in range(0, 100):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", 5900 + display_number)) != 0:
                return display_number
    raise MachineError("no free VNC display on localhost")
