#!/usr/bin/python3
"""The online update on the reference board against real peers, as a person does it: with a
flash request pending and the network stack off, "via Internet" asks, switches the stack on and
resets into the utility; "via Internet" again opens the wizard, "DHCP" twice takes a lease from
dnsmasq, resolves the update server, reads the index from nginx (gzipped, in chunks) and offers the
newer release; OK fetches the archive on a new connection, since nginx has closed the idle one,
leaves the capsule on the USB stick and flashes it.

It runs in a network namespace of its own (update_peers.py); where the user may not make one, or
the peers are not installed, it says so and exits with the skip code.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(HERE))
import machine  # noqa: E402
import update_peers  # noqa: E402

INSIDE = "FOYER_UPDATE_NAMESPACE"

FIRMWARE_DIR = Path(os.environ.get("FOYER_FIRMWARE_DIR", ROOT / "build" / "firmware"))
SHOTS = Path(os.environ["FOYER_SHOTS_DIR"]) if os.environ.get("FOYER_SHOTS_DIR") else None
BOOT_SECONDS = 90
STEP_SECONDS = 3
# The lease takes 3.7 s, the archive a few seconds more; the flash and reset follow.
ROAD_SECONDS = 120
# The write of the image and the five seconds before the reset.
FLASH_SECONDS = 180
HANDOVER = "board: handing over to POST"

FLASH_REQUEST_GUID = uuid.UUID("96569704-FCF8-4D11-9972-95C0E1FF65B7")
NETWORK_STACK_GUID = uuid.UUID("D1405D16-7AFC-4695-BB12-41459D3695A2")
SETUP_GUID = uuid.UUID("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
NETWORK_STACK_SIZE = 8
SETUP_NETWORK_BYTE = 429
SETUP_NETWORK_ON = 6
CAPSULE_IMAGE_OFFSET = 28  # the u16 where a capsule's firmware volumes begin

# The request the board sends for every file, byte for byte but for the path.
REQUEST = ("GET {path} HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\n"
           "Host: update.example.test\r\nConnection: Keep-Alive\r\n\r\n")
ETHER_IPV4 = 0x0800
IP_UDP = 17
IP_TCP = 6
DNS_PORT = 53
HTTP_PORT = 80


def read_variable(state, name, guid):
    """The data of the last live record of a variable in the state's NVRAM, or None."""
    store = (Path(state) / "vars.fd").read_bytes()
    header_length = machine.VARIABLE_HEADER_LENGTH_OFFSET
    at = machine._align4(int.from_bytes(store[header_length:header_length + 2], "little") +
                         machine.VARIABLE_STORE_HEADER_SIZE)
    encoded = (name + "\0").encode("utf-16-le")
    found = None
    while store[at:at + 2] == machine.VARIABLE_START:
        name_size = int.from_bytes(store[at + 36:at + 40], "little")
        data_size = int.from_bytes(store[at + 40:at + 44], "little")
        start = at + machine.VARIABLE_RECORD_HEADER_SIZE
        if (store[at + 2] == machine.VARIABLE_LIVE and store[at + 44:at + 60] == guid.bytes_le
                and store[start:start + name_size] == encoded):
            found = store[start + name_size:start + name_size + data_size]
        at = machine._align4(start + name_size + data_size)
    return found


def captured_frames(path):
    """The frames of a QEMU filter-dump capture (pcap)."""
    data = Path(path).read_bytes()
    at = 24
    while at + 16 <= len(data):
        length = struct.unpack_from("<I", data, at + 8)[0]
        yield data[at + 16:at + 16 + length]
        at += 16 + length


def ipv4_payloads(frames, protocol, port):
    """(source, destination, payload) of the guest's IPv4 packets to a port."""
    for frame in frames:
        if len(frame) < 34 or struct.unpack_from(">H", frame, 12)[0] != ETHER_IPV4:
            continue
        header = (frame[14] & 0x0F) * 4
        if frame[23] != protocol:
            continue
        source, destination = frame[26:30], frame[30:34]
        transport = frame[14 + header:]
        if struct.unpack_from(">H", transport, 2)[0] != port:
            continue
        skip = 8 if protocol == IP_UDP else (transport[12] >> 4) * 4
        yield ".".join(map(str, source)), ".".join(map(str, destination)), transport[skip:]


def served_requests(peers):
    return peers.http_log.read_text(errors="replace") if peers.http_log.exists() else ""


def usb_files(state):
    listing = subprocess.run(["mdir", "-b", "-i", str(Path(state) / "usb.img"), "::"],
                             check=True, capture_output=True, text=True).stdout
    return [line.strip().split("/")[-1] for line in listing.splitlines() if line.strip()]


class OnlineUpdate(unittest.TestCase):
    def shot(self, vm, state, name):
        path = Path(state) / f"{name}.png"
        vm.screenshot(path)
        if SHOTS is not None:
            SHOTS.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(path, SHOTS / path.name)

    def keep_logs(self, state):
        if SHOTS is None:
            return
        for log in Path(state).glob("**/*.log"):
            shutil.copyfile(log, SHOTS / log.name)
        if (Path(state) / "update.pcap").exists():
            shutil.copyfile(Path(state) / "update.pcap", SHOTS / "update.pcap")

    def step(self, vm, *keys):
        for key in keys:
            vm.press(key)
            time.sleep(STEP_SECONDS)

    def wait_for_starts(self, vm, count, seconds, what):
        deadline = time.monotonic() + seconds
        while vm.log_text().count(HANDOVER) < count:
            self.assertLess(time.monotonic(), deadline, what + ":\n" + vm.log_text()[-2000:])
            time.sleep(0.5)

    def choose_internet(self, vm, state, name):
        time.sleep(4 * STEP_SECONDS)
        self.shot(vm, state, f"{name}-chooser")
        # The storage button has the focus; the first press selects, the second acts.
        self.step(vm, "right", "ret", "ret")

    def test_the_whole_road_ends_with_the_newer_capsule_flashed_and_on_the_stick(self):
        capsule_path = FIRMWARE_DIR / "reference-board" / machine.CAPSULE_NAME
        capsule = capsule_path.read_bytes()
        with tempfile.TemporaryDirectory() as state:
            try:
                self.road(state, capsule_path, capsule)
            finally:
                self.keep_logs(state)

    def road(self, state, capsule_path, capsule):
        work = Path(state) / "peers"
        work.mkdir()
        update_peers.make_site(work, capsule_path)
        capture = Path(state) / "update.pcap"
        machine.make_state(state)
        machine.put_variable(state, "DudezIdUzored", FLASH_REQUEST_GUID, b"\x01")
        # The platform's network-stack switch, off.
        machine.put_variable(state, "NetworkStackVar", NETWORK_STACK_GUID,
                             bytes(NETWORK_STACK_SIZE))
        vm = machine.Machine(FIRMWARE_DIR, state, network=False,
                             extra_args=update_peers.machine_arguments(capture))
        # The stick starts without the capsule: the download must leave it there.
        subprocess.run(["mdel", "-i", str(Path(state) / "usb.img"),
                        "::/" + machine.CAPSULE_NAME], check=False, capture_output=True)
        with update_peers.Peers(work) as peers, vm:
            vm.wait_for_log(HANDOVER, timeout=BOOT_SECONDS)
            self.choose_internet(vm, state, "first")
            self.shot(vm, state, "stack-question")
            self.step(vm, "ret")
            self.wait_for_starts(vm, 2, BOOT_SECONDS, "no reset after the stack went on")
            self.assertEqual(read_variable(state, "NetworkStackVar", NETWORK_STACK_GUID)[0], 1)
            self.assertEqual(read_variable(state, "Setup", SETUP_GUID)[SETUP_NETWORK_BYTE],
                             SETUP_NETWORK_ON)

            self.choose_internet(vm, state, "second")
            self.assertIn(read_variable(state, "DudezIdUzored", FLASH_REQUEST_GUID),
                          (None, b"\x00"), "the utility did not clear its request")
            self.shot(vm, state, "wizard")
            self.step(vm, "ret")
            vm.press("ret")
            deadline = time.monotonic() + ROAD_SECONDS
            while update_peers.INDEX_PATH not in served_requests(peers):
                if time.monotonic() > deadline:
                    self.shot(vm, state, "no-index")
                    self.fail("the index was never asked for")
                time.sleep(0.5)
            time.sleep(2 * STEP_SECONDS)
            self.shot(vm, state, "offer")
            vm.press("ret")
            time.sleep(4 * STEP_SECONDS)
            self.shot(vm, state, "flash-question")
            vm.press("ret")
            time.sleep(4 * STEP_SECONDS)
            self.shot(vm, state, "flashing")
            try:
                self.wait_for_starts(vm, 3, FLASH_SECONDS, "no reset after the update")
            finally:
                self.shot(vm, state, "after-flash")

        image_offset = int.from_bytes(capsule[CAPSULE_IMAGE_OFFSET:CAPSULE_IMAGE_OFFSET + 2],
                                      "little")
        self.assertEqual(machine.flashed_image(state), capsule[image_offset:])
        self.assertIn(machine.CAPSULE_NAME, usb_files(state))
        copy = Path(state) / "copy.cap"
        subprocess.run(["mcopy", "-n", "-i", str(Path(state) / "usb.img"),
                        "::/" + machine.CAPSULE_NAME, str(copy)], check=True)
        self.assertEqual(copy.read_bytes(), capsule)

        # One lease, one A query to the fixed resolver.
        dns_log = peers.dns_log.read_text(errors="replace")
        self.assertIn("DHCPACK(", dns_log)
        frames = list(captured_frames(capture))
        queries = [(destination, payload) for _, destination, payload
                   in ipv4_payloads(frames, IP_UDP, DNS_PORT)]
        self.assertEqual([destination for destination, _ in queries],
                         [update_peers.RESOLVER_ADDRESS])
        # The index and then the archive, each asked for with the same header lines in the
        # same order.
        # A segment sent again is the same request.
        requests = list(dict.fromkeys(
            payload for _, _, payload in ipv4_payloads(frames, IP_TCP, HTTP_PORT)
            if payload.startswith(b"GET ")))
        archive_path = f"{update_peers.ARCHIVE_FOLDER}/{update_peers.ARCHIVE_NAME}"
        self.assertEqual(requests, [
            REQUEST.format(path=update_peers.INDEX_PATH).encode(),
            REQUEST.format(path=archive_path).encode(),
        ])
        served = [line.split() for line in peers.http_log.read_text().split("\n") if line]
        self.assertEqual(len(served), 2, served)
        # The index came compressed as nginx sends it; the archive, asked for after nginx
        # closed the idle connection, on a new one.
        self.assertEqual(served[0][-2:], ["gzip", "chunked"], served)
        self.assertNotEqual(served[0][0], served[1][0], served)


def main():
    outside = update_peers.run_inside_namespace(__file__, INSIDE)
    if outside is not None:
        return outside
    update_peers.make_tap()
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
