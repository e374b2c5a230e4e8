#!/usr/bin/python3
"""Brings PPPoE links up from the board's firmware against Debian's pppoe-server and pppd.

A second guest (make_pppoe_peer.py) runs one PPPoE server on each of its cards, each set up as
one case below, and an HTTP server for the index; the firmware guest runs the PPPoE probe, whose cards are joined one to one to
the peer's by QEMU stream sockets, so nothing leaves this machine. Each firmware card's frames
are captured, and the probe's report (with the index that each open link fetched through the
board's framing driver), its echo of every trace line and the captures are
checked against what each case must show.

usage: run_probe.py --image pppoe_probe.efi --work DIR [--timeout SECONDS]
"""

import argparse
import shutil
import struct
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "tools" / "machine"))
sys.path.insert(0, str(HERE))
import machine  # noqa: E402
import make_pppoe_peer  # noqa: E402

DEFAULT_TIMEOUT = 400
PEER_READY_SECONDS = 120
POLL_SECONDS = 0.5
REPORT_PREFIX = "pppoe-probe: "
TRACE_PREFIX = "trace: "
PASSWORD = "Kq7vZ2pW"  # the probe's account
LOGIN = "foyer"
OTHER_PASSWORD = "Wrong5ecret"

EFI_SUCCESS = 0
EFI_INVALID_PARAMETER = 0x8000000000000002
EFI_UNSUPPORTED = 0x8000000000000003

ETHER_DISCOVERY = 0x8863
ETHER_SESSION = 0x8864
PADI = 0x09
PPP_LCP = 0xC021
PPP_CHAP = 0xC223
CHAP_RESPONSE = 2
PPP_IPCP = 0x8021
PPP_IPV6CP = 0x8057
PPP_IPV4 = 0x0021
ETHER_IPV4 = 0x0800
ETHER_ARP = 0x0806
CONFIGURE_REJECT = 4
PROTOCOL_REJECT = 8
IPCP_COMPRESSION = 2
DISCOVERY_ATTEMPTS = 6
DISCOVERY_STEP_SECONDS = 0.5
DISCOVERY_STEP_SLACK = 0.25

COMMON_OPTIONS = ["debug", "logfile /dev/console", "+ipv6"]
# The index that every open link fetches through the board's framing driver.
INDEX_SERVER = "10.0.0.80"
INDEX_PATH = "pub/index.idx"
INDEX_TEXT = "foyer index served inside the session\n"


def Case(name, options, result, dns=None, **extra):
    return dict(name=name, options=COMMON_OPTIONS + options, result=result, dns=dns, **extra)


# One case a card, in card order. "dns" is the address Session must return, None for a failure.
CASES = [
    Case("no server", [], EFI_UNSUPPORTED, start=False),
    Case("pap", ["require-pap", "name server-pap", "ms-dns 10.0.1.53"], EFI_SUCCESS,
         dns="10.0.1.53"),
    Case("chap", ["require-chap", "name server-chap", "ms-dns 10.0.2.53"], EFI_SUCCESS,
         dns="10.0.2.53"),
    Case("no authentication", ["noauth", "ms-dns 10.0.3.53"], EFI_SUCCESS, dns="10.0.3.53"),
    Case("no name server", ["noauth"], EFI_SUCCESS, dns="0.0.0.0"),
    Case("wrong password", ["require-pap", "name server-wrong"], EFI_INVALID_PARAMETER),
    Case("silent peer", ["noauth"], EFI_UNSUPPORTED, pppd="/usr/sbin/silent-pppd"),
    # Challenges again every two seconds while the link is held, and drops a link whose answer
    # does not come within two tries a second apart.
    Case("chap again", ["require-chap", "name server-chap", "chap-interval 2", "chap-restart 1",
                        "chap-max-challenge 2", "ms-dns 10.0.7.53"], EFI_SUCCESS,
         dns="10.0.7.53", challenges=3),
]
SECRETS = [f"{LOGIN} server-pap {PASSWORD} *", f"{LOGIN} server-chap {PASSWORD} *",
           f"{LOGIN} server-wrong {OTHER_PASSWORD} *"]
SILENT_PPPD = "#!/bin/busybox sh\n# Answers nothing: the session's frames reach no one.\nexec sleep 100000\n"


def FirmwareMac(index):
    return f"52:54:00:00:00:1{index}"


def PeerMac(index):
    return f"52:54:00:00:00:2{index}"


def ServerSetup(index, case):
    server = dict(case)
    server["local"] = f"10.0.{index}.1"
    server["pool"] = f"10.67.{index}.3"
    return server


def Stop(process):
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def Accel():
    return "kvm" if machine.kvm_usable() else "tcg"


def StartPeer(work, kernel, initramfs):
    command = ["qemu-system-x86_64", "-machine", "q35", "-accel", Accel(), "-m", "256",
               "-nodefaults", "-display", "none", "-kernel", str(kernel), "-initrd",
               str(initramfs), "-append", "console=ttyS0 panic=-1", "-no-reboot",
               "-serial", f"file:{work / 'peer.log'}"]
    for index in range(len(CASES)):
        command += ["-netdev", f"stream,id=n{index},server=on,addr.type=unix,"
                               f"addr.path={work / f'link{index}.sock'}",
                    "-device", f"virtio-net-pci,netdev=n{index},mac={PeerMac(index)},romfile="]
    peer = subprocess.Popen(command, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + PEER_READY_SECONDS
    log = work / "peer.log"
    while time.monotonic() < deadline:
        if log.exists() and make_pppoe_peer.READY_LINE in log.read_text(errors="replace"):
            return peer
        if peer.poll() is not None:
            break
        time.sleep(POLL_SECONDS)
    Stop(peer)
    tail = log.read_text(errors="replace")[-3000:] if log.exists() else ""
    raise RuntimeError("the PPPoE peer did not start:\n" + tail)


def RunFirmware(image, work, timeout):
    shutil.copyfile(machine.OVMF_VARS, work / "vars.fd")
    debug_log = work / "debug.log"
    command = ["qemu-system-x86_64", "-machine", "q35,smm=off", "-accel", Accel(), "-m", "256",
               "-nodefaults",
               "-drive", f"if=pflash,format=raw,readonly=on,file={machine.OVMF_CODE}",
               "-drive", f"if=pflash,format=raw,file={work / 'vars.fd'}",
               "-device", "VGA", "-display", "none",
               "-kernel", str(image), "-debugcon", f"file:{debug_log}",
               "-serial", f"file:{work / 'serial.log'}"]
    for index in range(len(CASES)):
        command += ["-netdev", f"stream,id=n{index},server=off,addr.type=unix,"
                               f"addr.path={work / f'link{index}.sock'}",
                    "-device", f"virtio-net-pci,netdev=n{index},mac={FirmwareMac(index)},romfile=",
                    "-object", f"filter-dump,id=d{index},netdev=n{index},"
                               f"file={work / f'card{index}.pcap'}"]
    firmware = subprocess.Popen(command, stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            log = debug_log.read_text(errors="replace") if debug_log.exists() else ""
            if REPORT_PREFIX + "summary" in log:
                return log
            if "X64 Exception" in log or firmware.poll() is not None:
                raise RuntimeError("the firmware stopped:\n" + log[-3000:])
            time.sleep(POLL_SECONDS)
        raise RuntimeError("no summary in time:\n" + log[-3000:])
    finally:
        Stop(firmware)


def Frames(capture):
    """(time, frame) of each frame of a pcap file."""
    data = capture.read_bytes() if capture.exists() else b""
    frames = []
    offset = 24
    while offset + 16 <= len(data):
        seconds, microseconds, length, _ = struct.unpack_from("<IIII", data, offset)
        offset += 16
        frames.append((seconds + microseconds / 1e6, data[offset:offset + length]))
        offset += length
    return frames


def SessionPackets(frames, source):
    """(protocol, packet) of the PPP packets in session frames sent from `source`."""
    mac = bytes.fromhex(source.replace(":", ""))
    packets = []
    for _, frame in frames:
        if len(frame) < 22 or frame[6:12] != mac:
            continue
        if struct.unpack_from(">H", frame, 12)[0] != ETHER_SESSION:
            continue
        length = struct.unpack_from(">H", frame, 18)[0]
        payload = frame[20:20 + length]
        if len(payload) >= 2:
            packets.append((struct.unpack_from(">H", payload)[0], payload[2:]))
    return packets


def CheckDiscoveryRetries(frames, failures):
    padis = [moment for moment, frame in frames
             if len(frame) > 15 and struct.unpack_from(">H", frame, 12)[0] == ETHER_DISCOVERY
             and frame[15] == PADI]
    if len(padis) != DISCOVERY_ATTEMPTS:
        failures.append(f"no server: {len(padis)} PADIs, not {DISCOVERY_ATTEMPTS}")
        return
    for earlier, later in zip(padis, padis[1:]):
        if abs(later - earlier - DISCOVERY_STEP_SECONDS) > DISCOVERY_STEP_SLACK:
            failures.append(f"no server: PADIs {later - earlier:.2f} s apart")


def CheckRejects(name, packets, failures):
    rejects = [packet for protocol, packet in packets
               if protocol == PPP_IPCP and packet and packet[0] == CONFIGURE_REJECT]
    if not any(IPCP_COMPRESSION in OptionTypes(packet) for packet in rejects):
        failures.append(f"{name}: the header-compression option got no Configure-Reject")
    protocol_rejects = [packet for protocol, packet in packets
                        if protocol == PPP_LCP and len(packet) >= 6 and
                        packet[0] == PROTOCOL_REJECT]
    if not any(struct.unpack_from(">H", packet, 4)[0] == PPP_IPV6CP
               for packet in protocol_rejects):
        failures.append(f"{name}: IPv6CP got no Protocol-Reject")


def CheckInsideSession(name, frames, card, failures):
    """The index went inside the session: IPv4 in session frames, none bare on the wire."""
    if not any(protocol == PPP_IPV4 for protocol, _ in SessionPackets(frames, card)):
        failures.append(f"{name}: no IPv4 went inside the session")
    mac = bytes.fromhex(card.replace(":", ""))
    bare = [frame for _, frame in frames if len(frame) >= 14 and frame[6:12] == mac and
            struct.unpack_from(">H", frame, 12)[0] in (ETHER_IPV4, ETHER_ARP)]
    if bare:
        failures.append(f"{name}: {len(bare)} IPv4 or ARP frames left the card outside the session")


def OptionTypes(packet):
    types = []
    offset = 4
    while offset + 2 <= len(packet) and packet[offset + 1] >= 2:
        types.append(packet[offset])
        offset += packet[offset + 1]
    return types


def CheckTraces(log, failures):
    traces = [line for line in log.splitlines() if line.startswith(TRACE_PREFIX)]
    if not traces:
        failures.append("no trace line was echoed")
    hexadecimal = PASSWORD.encode().hex()
    spellings = {PASSWORD, hexadecimal, hexadecimal.upper(),
                 " ".join(hexadecimal[i:i + 2] for i in range(0, len(hexadecimal), 2)),
                 " ".join(hexadecimal[i:i + 2] for i in range(0, len(hexadecimal), 2)).upper()}
    compact = {line.replace(" ", "").lower() for line in traces}
    for line in traces:
        if any(spelling in line for spelling in spellings):
            failures.append("a trace holds the password: " + line)
    if any(hexadecimal in line for line in compact):
        failures.append("a trace holds the password's bytes in hexadecimal")


def Check(log, work):
    failures = []
    reports = [line[len(REPORT_PREFIX):] for line in log.splitlines()
               if line.startswith(REPORT_PREFIX)]
    print("\n".join(reports))
    for index, case in enumerate(CASES):
        card = FirmwareMac(index)
        name = case["name"]
        result = [line for line in reports if line.startswith(f"card {card}: discovery")]
        if not result:
            failures.append(f"{name}: no result for card {card}")
            continue
        words = result[0].split()
        session = int(words[5], 16)
        address, dns = words[7], words[9]
        if session != case["result"]:
            failures.append(f"{name}: Session gave {session:#x}, not {case['result']:#x}")
        if case["result"] == EFI_SUCCESS:
            pool = f"10.67.{index}.3"
            if address != pool:
                failures.append(f"{name}: address {address}, not the pool's {pool}")
            if dns != case["dns"]:
                failures.append(f"{name}: name server {dns}, not {case['dns']}")
            if not any(line.startswith(f"card {card}: record valid 1") for line in reports):
                failures.append(f"{name}: the session record was not published")
            fetched = f'card {card}: index 0x0, {len(INDEX_TEXT)} bytes "{INDEX_TEXT.strip()}.'
            if not any(line.startswith(fetched) for line in reports):
                failures.append(f"{name}: the index was not fetched inside the session")
            if not any(line.startswith(f"card {card}: stop 0x0 record cleared")
                       for line in reports):
                failures.append(f"{name}: the session record outlived PPPOE_Stop")
        frames = Frames(work / f"card{index}.pcap")
        if index == 0:
            CheckDiscoveryRetries(frames, failures)
        if name == "pap":
            CheckRejects(name, SessionPackets(frames, card), failures)
        if case["result"] == EFI_SUCCESS:
            CheckInsideSession(name, frames, card, failures)
        if "challenges" in case:
            responses = [packet for protocol, packet in SessionPackets(frames, card)
                         if protocol == PPP_CHAP and packet and packet[0] == CHAP_RESPONSE]
            if len(responses) < case["challenges"]:
                failures.append(f"{name}: {len(responses)} CHAP responses, "
                                f"not {case['challenges']} or more")
    CheckTraces(log, failures)
    return failures


def Main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--image", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--cache", required=True, type=Path)
    parser.add_argument("--timeout", type=int, default=DEFAULT_TIMEOUT)
    args = parser.parse_args()
    work = args.work
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    servers = [ServerSetup(index, case) for index, case in enumerate(CASES)]
    kernel, initramfs = make_pppoe_peer.BuildPeer(
        args.cache, work, servers, SECRETS, {"usr/sbin/silent-pppd": SILENT_PPPD},
        {"address": INDEX_SERVER, "files": {INDEX_PATH: INDEX_TEXT}})
    peer = StartPeer(work, kernel, initramfs)
    try:
        log = RunFirmware(args.image, work, args.timeout)
    finally:
        Stop(peer)
    failures = Check(log, work)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
