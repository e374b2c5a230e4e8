#!/usr/bin/python3
"""The online update's peers, in a network namespace that has nothing but them: a tap for the
machine's network card, dnsmasq for the lease and the update server's name, and nginx serving the
board's index and an archive that `zip` makes from a capsule. nginx compresses the index as it sends
it (gzip, in chunks) and closes a keep-alive connection after two idle seconds, as a busy server
does while the user reads the offer. The namespace has no
other interface, so nothing the machine sends can leave it.

Run it inside a namespace of its own, with a command to run beside the peers:

    unshare -rn tests/vm/online_update/update_peers.py --capsule CAPSULE --work DIR -- COMMAND...

The command finds the tap's name in FOYER_UPDATE_TAP; `machine_arguments()` gives QEMU's.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

TAP = "foyertap0"
# The peers' side of the link. The resolver's address is the build's public resolver, which the
# DHCP road asks; the update servers' names are the build's too.
HOST_ADDRESS = "192.0.2.1"
RESOLVER_ADDRESS = "192.0.2.53"
SERVER_ADDRESS = "192.0.2.80"
PREFIX_LENGTH = 24
LEASE_FIRST = "192.0.2.100"
LEASE_LAST = "192.0.2.150"
SERVER_NAMES = ("update.example.test", "update2.example.test")
# Where the board looks for its index: root, folder (no "FTMActiveFlag"), model, extension.
INDEX_PATH = "/pub/VORN/mb/idx/AM4/private/ZX90M-KESTRL.idx"
ARCHIVE_FOLDER = "/pub/VORN/mb/rom"
ARCHIVE_NAME = "ZX90M-KESTRL-3804.zip"
RELEASE_VERSION = "3804"
RELEASE_DATE = "29/12/2026"
READY_SECONDS = 10
KEEPALIVE_SECONDS = 2

NGINX_CONFIG = """\
daemon off;
master_process off;
user root root;
pid {work}/nginx.pid;
error_log {work}/nginx-error.log info;
events {{ worker_connections 16; }}
http {{
  log_format road '$connection $connection_requests "$request" $status $body_bytes_sent '
                  '$sent_http_content_encoding $sent_http_transfer_encoding';
  access_log {work}/nginx-access.log road;
  client_body_temp_path {work}/nginx-temp;
  proxy_temp_path {work}/nginx-temp;
  fastcgi_temp_path {work}/nginx-temp;
  uwsgi_temp_path {work}/nginx-temp;
  scgi_temp_path {work}/nginx-temp;
  default_type application/octet-stream;
  keepalive_timeout {keepalive_seconds}s;
  server {{
    listen {address}:80;
    root {work}/www;
    location ~ \\.idx$ {{
      gzip on;
      gzip_types *;
      gzip_min_length 1;
    }}
  }}
}}
"""


def index_text(archive_path):
    return (f"<version>{RELEASE_VERSION}\r\n<release-date>{RELEASE_DATE}\r\n"
            f"<path>{archive_path}\r\n")


def machine_arguments(capture=None):
    """QEMU's arguments for a network card on the tap, and a capture of its frames."""
    arguments = ["-netdev", f"tap,id=update,ifname={TAP},script=no,downscript=no,vnet_hdr=off",
                 "-device", "virtio-net-pci,netdev=update,romfile="]
    if capture is not None:
        arguments += ["-object", f"filter-dump,id=updatecapture,netdev=update,file={capture}"]
    return arguments


def run(*command):
    subprocess.run(command, check=True, capture_output=True)


SKIP = 77
PEER_PROGRAMS = ("dnsmasq", "nginx", "zip", "unshare", "ip")


def run_inside_namespace(script, marker):
    """Runs `script` again, with this process's arguments, in a network namespace of its own where
    it may make the peers' tap, and returns its exit code; returns SKIP, saying why, where a peer
    program is missing or no such namespace can be made. Returns None in the process inside,
    which the environment variable `marker` tells apart."""
    if os.environ.get(marker) is not None:
        return None
    missing = [program for program in PEER_PROGRAMS if shutil.which(program) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (./check installs them)")
        return SKIP
    probe = subprocess.run(["unshare", "-rn", "ip", "tuntap", "add", "dev", "probe0", "mode",
                            "tap"], capture_output=True)
    if probe.returncode != 0:
        print("skipped: this user may not make a network namespace with a tap")
        return SKIP
    environment = dict(os.environ, **{marker: "1"})
    return subprocess.run(["unshare", "-rn", sys.executable, str(script)] + sys.argv[1:],
                          env=environment).returncode


def make_tap():
    """The link's peer side. Needs a namespace in which we may configure the network."""
    run("ip", "link", "set", "lo", "up")
    run("ip", "tuntap", "add", "dev", TAP, "mode", "tap")
    for address in (HOST_ADDRESS, RESOLVER_ADDRESS, SERVER_ADDRESS):
        run("ip", "addr", "add", f"{address}/{PREFIX_LENGTH}", "dev", TAP)
    run("ip", "link", "set", TAP, "up")


def make_site(work, capsule):
    """The index and the archive, which holds the capsule under its own name."""
    www = work / "www"
    folder = www / ARCHIVE_FOLDER.lstrip("/")
    folder.mkdir(parents=True, exist_ok=True)
    member = work / Path(capsule).name
    shutil.copyfile(capsule, member)
    archive = folder / ARCHIVE_NAME
    archive.unlink(missing_ok=True)
    subprocess.run(["zip", "-q", "-j", "-X", "-Z", "deflate", str(archive), str(member)],
                   check=True)
    index = www / INDEX_PATH.lstrip("/")
    index.parent.mkdir(parents=True, exist_ok=True)
    index.write_bytes(index_text(f"{ARCHIVE_FOLDER}/{ARCHIVE_NAME}").encode("ascii"))
    return archive


class Peers:
    """dnsmasq and nginx on the tap, started and ended together."""

    def __init__(self, work):
        self.work = Path(work)
        self.processes = []

    @property
    def dns_log(self):
        return self.work / "dnsmasq.log"

    @property
    def http_log(self):
        return self.work / "nginx-access.log"

    def start(self):
        (self.work / "nginx-temp").mkdir(parents=True, exist_ok=True)
        config = self.work / "nginx.conf"
        config.write_text(NGINX_CONFIG.format(work=self.work, address=SERVER_ADDRESS,
                                              keepalive_seconds=KEEPALIVE_SECONDS))
        dnsmasq = [
            "dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
            f"--interface={TAP}", "--bind-interfaces", "--pid-file=",
            f"--dhcp-range={LEASE_FIRST},{LEASE_LAST},255.255.255.0,1h",
            f"--dhcp-option=option:router,{HOST_ADDRESS}",
            f"--dhcp-leasefile={self.work / 'leases'}",
            "--log-queries", "--log-dhcp", f"--log-facility={self.dns_log}",
        ] + [f"--address=/{name}/{SERVER_ADDRESS}" for name in SERVER_NAMES]
        nginx = ["nginx", "-p", str(self.work), "-c", str(config),
                 "-e", str(self.work / "nginx-error.log")]
        for command in (dnsmasq, nginx):
            self.processes.append(subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                                   stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + READY_SECONDS
        while not self.ready():
            if time.monotonic() > deadline or any(p.poll() is not None for p in self.processes):
                self.stop()
                raise RuntimeError("the update peers did not start: see " + str(self.work))
            time.sleep(0.1)
        return self

    def ready(self):
        log = self.dns_log.read_text(errors="replace") if self.dns_log.exists() else ""
        return "DHCP, IP range" in log and (self.work / "nginx.pid").exists()

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--capsule", required=True, help="the capsule the archive holds")
    parser.add_argument("--work", required=True, help="folder for the site, logs and leases")
    parser.add_argument("command", nargs="+", help="what to run beside the peers")
    options = parser.parse_args()
    work = Path(options.work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    make_tap()
    make_site(work, options.capsule)
    with Peers(work):
        print(f"update peers: DHCP and DNS on {TAP}, the index at http://{SERVER_ADDRESS}"
              f"{INDEX_PATH}; logs in {work}", flush=True)
        environment = dict(os.environ, FOYER_UPDATE_TAP=TAP)
        return subprocess.run(options.command, env=environment).returncode


if __name__ == "__main__":
    sys.exit(main())
