"""Builds the PPPoE peer: a small Linux guest that runs pppoe-server and pppd, one server for
each of its network cards, from Debian's kernel on this machine and the Debian packages that
peer_packages.txt names (fetched with apt-get download into a cache folder and unpacked).

BuildPeer(cache, out, servers, secrets, web) writes out/peer.cpio.gz and returns (kernel,
initramfs). A server is a dict, one for each card in order: local and pool (its addresses),
options (pppd option lines), and optionally "pppd" (another pppd to start) or "start": False
for a card with no server at all. secrets lines go to both secrets files. web, when given, is
an address and a dict of files: an HTTP server answers for that address on every link.
"""

import gzip
import os
import shutil
import stat
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent
PACKAGES = HERE / "peer_packages.txt"
PROGRAMS = ["usr/sbin/pppd", "usr/sbin/pppoe-server", "usr/sbin/pppoe"]
LIBRARY_FOLDER = "lib/x86_64-linux-gnu"
# Loaded in this order: the card's driver, then what pppd needs for a PPP link over a pty.
MODULES = ["virtio_ring", "virtio", "virtio_pci_modern_dev", "virtio_pci_legacy_dev",
           "virtio_pci", "failover", "net_failover", "virtio_net", "slhc", "ppp_generic",
           "ppp_async"]
READY_LINE = "pppoe peer ready"
SERVICE_NAME = "BIOS"


def Kernel():
    """The newest kernel in /boot whose modules are installed beside it."""
    for kernel in sorted(Path("/boot").glob("vmlinuz-*"), reverse=True):
        version = kernel.name[len("vmlinuz-"):]
        modules = Path("/lib/modules") / version
        if modules.is_dir() and os.access(kernel, os.R_OK):
            return kernel, modules
    raise RuntimeError("no readable kernel with its modules in /boot (package linux-image-amd64)")


def FetchPackages(cache):
    cache.mkdir(parents=True, exist_ok=True)
    names = [line.strip() for line in PACKAGES.read_text().splitlines()
             if line.strip() and not line.startswith("#")]
    for name in names:
        if not list(cache.glob(f"{name}_*.deb")):
            subprocess.run(["apt-get", "download", name], cwd=cache, check=True,
                           stdout=subprocess.DEVNULL)
    root = cache / "root"
    if root.exists():
        shutil.rmtree(root)
    for deb in sorted(cache.glob("*.deb")):
        subprocess.run(["dpkg", "-x", str(deb), str(root)], check=True)
    return root


def Libraries(root, program):
    """The shared libraries of `program`, found first in the unpacked packages, then here."""
    environment = dict(os.environ, LD_LIBRARY_PATH=str(root / "usr" / LIBRARY_FOLDER) + ":" +
                       str(root / LIBRARY_FOLDER))
    output = subprocess.run(["ldd", str(program)], env=environment, check=True,
                            capture_output=True, text=True).stdout
    libraries = []
    for line in output.splitlines():
        parts = line.split()
        if "=>" in parts:
            target = parts[parts.index("=>") + 1]
            if target == "not":
                raise RuntimeError(f"{program}: {line.strip()}")
            libraries.append(Path(target))
        elif parts and parts[0].startswith("/"):
            libraries.append(Path(parts[0]))
    return libraries


def InitScript(servers, web):
    lines = [
        "#!/bin/busybox sh",
        "/bin/busybox --install -s /bin",
        "mount -t proc proc /proc",
        "mount -t sysfs sys /sys",
        "mount -t devtmpfs dev /dev",
        "mkdir -p /dev/pts /var/run /run /tmp",
        "mount -t devpts devpts /dev/pts",
    ]
    lines += [f"[ -f /modules/{name}.ko ] && insmod /modules/{name}.ko" for name in MODULES]
    lines.append("ip link set lo up")
    if web is not None:
        lines += [f"ip addr add {web['address']}/32 dev lo", "httpd -p 80 -h /www"]
    for index, server in enumerate(servers):
        interface = f"eth{index}"
        lines.append(f"ip link set {interface} up")
        if not server.get("start", True):
            continue
        command = (f"pppoe-server -I {interface} -S {SERVICE_NAME} -N 1 "
                   f"-L {server['local']} -R {server['pool']} -O /etc/ppp/options.{interface}")
        if "pppd" in server:
            command += f" -q {server['pppd']}"
        lines.append(command)
    lines += [f"echo {READY_LINE}", "while true; do sleep 1000; done", ""]
    return "\n".join(lines)


def Tree(root, stage, servers, secrets, extra_files, web):
    kernel, modules = Kernel()
    for folder in ["bin", "sbin", "usr/sbin", "proc", "sys", "dev", "etc/ppp", "modules",
                   LIBRARY_FOLDER, "lib64"]:
        (stage / folder).mkdir(parents=True, exist_ok=True)
    shutil.copy(root / "bin" / "busybox", stage / "bin" / "busybox")
    for program in PROGRAMS:
        shutil.copy(root / program, stage / program)
        for library in Libraries(root, root / program):
            folder = "lib64" if library.parent.name == "lib64" else LIBRARY_FOLDER
            shutil.copy(library.resolve(), stage / folder / library.name)
    for name in MODULES:
        found = list(modules.rglob(f"{name}.ko"))
        if found:
            shutil.copy(found[0], stage / "modules" / found[0].name)
    for index, server in enumerate(servers):
        (stage / "etc/ppp" / f"options.eth{index}").write_text("\n".join(server["options"]) + "\n")
    (stage / "etc/ppp/options").write_text("")
    for name in ["pap-secrets", "chap-secrets"]:
        path = stage / "etc/ppp" / name
        path.write_text("\n".join(secrets) + "\n")
        path.chmod(0o600)
    for path, text in extra_files.items():
        (stage / path).write_text(text)
        (stage / path).chmod(0o755)
    if web is not None:
        for path, text in web["files"].items():
            (stage / "www" / path).parent.mkdir(parents=True, exist_ok=True)
            (stage / "www" / path).write_text(text)
    init = stage / "init"
    init.write_text(InitScript(servers, web))
    init.chmod(0o755)
    return kernel


def Cpio(stage, out):
    """A newc archive of `stage`, gzipped, as the kernel unpacks its initramfs."""
    def Record(name, mode, data, inode):
        fields = [inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
        header = b"070701" + b"".join(f"{field:08X}".encode() for field in fields)
        record = header + name.encode() + b"\0"
        record += b"\0" * (-len(record) % 4) + data
        return record + b"\0" * (-len(record) % 4)

    archive = bytearray()
    inode = 1
    for path in sorted(stage.rglob("*")):
        name = str(path.relative_to(stage))
        info = path.lstat()
        if path.is_symlink():
            data = os.readlink(path).encode()
        elif path.is_dir():
            data = b""
        else:
            data = path.read_bytes()
        archive += Record(name, info.st_mode if not path.is_dir() else stat.S_IFDIR | 0o755,
                          data, inode)
        inode += 1
    archive += Record("TRAILER!!!", 0, b"", 0)
    with gzip.open(out, "wb", compresslevel=1) as stream:
        stream.write(archive)


def BuildPeer(cache, out, servers, secrets, extra_files=None, web=None):
    root = FetchPackages(cache)
    stage = out / "peer-root"
    if stage.exists():
        shutil.rmtree(stage)
    kernel = Tree(root, stage, servers, secrets, extra_files or {}, web)
    initramfs = out / "peer.cpio.gz"
    Cpio(stage, initramfs)
    return kernel, initramfs
