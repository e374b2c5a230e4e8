#!/usr/bin/python3
"""Prints the figures of ./bench beside their targets: ratios of the host benchmarks' times, read
from their JSON results, the pool peak of a setup run, and the sizes and stack depth of the
firmware build. A figure that cannot be had prints why."""

import argparse
import json
import re
import subprocess
from pathlib import Path

MIB = 1024 * 1024
KIB = 1024
# The firmware's stack is 128 KiB; the driver may use half of it.
STACK_LIMIT = 64 * KIB
RETURN_ADDRESS = 8
PUSH_SIZE = 8


def Figure(name, value, target):
    print(f"figure: {name}: {value} (target: {target})")


def NotMeasured(name, target, why):
    Figure(name, f"not measured, {why}", target)


def LoadRuns(results_dir):
    """Benchmark name -> its run, over every JSON file of the folder: the median of a repeated
    benchmark, else the first run."""
    runs = {}
    for path in sorted(Path(results_dir).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        for run in data.get("benchmarks", []):
            if "error_occurred" in run:
                continue
            # A fixed iteration or repetition count shows in the name ("/iterations:1").
            name = re.sub(r"(/(iterations|repeats):\d+)+$", "", run.get("run_name", run["name"]))
            if run.get("run_type") == "aggregate":
                if run.get("aggregate_name") == "median":
                    runs[name] = run
            elif run.get("run_type", "iteration") == "iteration":
                runs.setdefault(name, run)
    return runs


def Seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
    return run["real_time"] * scale


def Ratio(runs, name, numerator, denominator, target_text, limit, note=""):
    if numerator not in runs or denominator not in runs:
        NotMeasured(name, target_text, f"{numerator} or {denominator} did not run")
        return
    a, b = Seconds(runs[numerator]), Seconds(runs[denominator])
    ratio = a / b
    verdict = "meets" if ratio <= limit else "MISSES"
    Figure(name, f"{ratio:.3f} ({a * 1e3:.3f} ms against {b * 1e3:.3f} ms, {verdict}){note}",
           target_text)


def HostFigures(runs):
    Ratio(runs, "host: one loop pass after a focus move, against a full repaint",
          "BM_FocusMove", "BM_FullRepaintOfFortyRows", "at most 1/8", 1 / 8)
    Ratio(runs, "host: entering setup (registering the forms) with 10,000 questions, "
          "against 1,000", "BM_RegisterFormSet/10000", "BM_RegisterFormSet/1000",
          "at most 15 times", 15)
    Ratio(runs, "host: a focus move (Down or Up) on a page of 500 controls, against 20",
          "BM_KeyFocusMoveOnPage/500", "BM_KeyFocusMoveOnPage/20", "at most 2 times", 2)
    bare = runs.get("BM_QxPageBareSkiaDraw", {})
    Ratio(runs, "host: a full repaint of the QX page, against a bare Skia draw of its images and "
          "texts", "BM_QxPageFullRepaint", "BM_QxPageBareSkiaDraw", "at most 1.5 times", 1.5,
          f"; the bare draw has {bare.get('images', 0):.0f} images and {bare.get('lines', 0):.0f} "
          "lines of text")
    run = runs.get("BM_PeakPoolInSetup")
    target = "at most 48 MiB"
    if run is None or "peak_pool_bytes" not in run:
        NotMeasured("peak pool memory in setup at 1024 x 768", target, "the setup run failed")
    else:
        peak = run["peak_pool_bytes"]
        heap = run.get("library_heap_bytes", 0)
        verdict = "meets" if peak + heap <= 48 * MIB else "MISSES"
        Figure("peak pool memory in setup at 1024 x 768",
               f"{peak / MIB:.1f} MiB of pool, host run over the board's forms, plus "
               f"{heap / MIB:.1f} MiB more C heap in use at the end (the libraries' caches, which "
               f"use the pool in firmware, and the fake firmware's own records) ({verdict})",
               target)


def DriverSize(firmware_dir):
    name = "the driver, LZMA-compressed, without the board's fonts and artwork"
    target = "at most 1 MiB"
    driver_file = Path(firmware_dir) / "driver" / "foyer.ffs"
    if not driver_file.exists():
        NotMeasured(name, target, f"{driver_file} was not built")
        return
    size = driver_file.stat().st_size
    verdict = "meets" if size <= MIB else "MISSES"
    Figure(name, f"{size:,} bytes, the driver's firmware file ({size / MIB:.2f} MiB, {verdict})",
           target)


FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
# The disassembler writes AT&T syntax: immediates are decimal or 0x-prefixed.
SUB_RSP = re.compile(r"\tsubq?\t\$(0x[0-9a-f]+|\d+), %rsp(?:\s|$)")
AND_RSP = re.compile(r"\tandq?\t\$-(0x[0-9a-f]+|\d+), %rsp(?:\s|$)")
DYNAMIC_RSP = re.compile(r"\tsubq?\t%r\w+, %rsp(?:\s|$)")
# A direct call, or a jump to another function's start (a tail call).
CALL = re.compile(r"\t(?:callq?|jmpq?)\t0x[0-9a-f]+ <([^>+]+)>$")


def ReadFrames(elf):
    """Function -> (frame bytes, direct callees, whether it sizes its frame at run time)."""
    listing = subprocess.run(["llvm-objdump-14", "-d", "--no-show-raw-insn", str(elf)], check=True,
                             capture_output=True, text=True).stdout
    frames = {}
    current = None
    for line in listing.splitlines():
        header = FUNCTION.match(line)
        if header:
            current = header.group(1)
            frames[current] = [RETURN_ADDRESS, set(), False]
            continue
        if current is None:
            continue
        frame = frames[current]
        if "\tpush" in line:
            frame[0] += PUSH_SIZE
        elif match := SUB_RSP.search(line):
            frame[0] += int(match.group(1), 0)
        elif match := AND_RSP.search(line):
            frame[0] += int(match.group(1), 0)
        elif DYNAMIC_RSP.search(line):
            frame[2] = True
        elif match := CALL.search(line):
            if match.group(1) != current:
                frame[1].add(match.group(1))
    return frames


def DeepestChain(frames):
    """The deepest chain of direct calls from any function: (bytes, the chain). A call back into
    a function already on the chain (recursion) is not followed."""
    memo = {}

    def Depth(name, on_chain):
        if name in memo:
            return memo[name]
        on_chain.add(name)
        own, callees, _ = frames.get(name, (RETURN_ADDRESS, set(), False))
        best, best_chain = 0, []
        for callee in callees:
            if callee in on_chain or callee not in frames:
                continue
            depth, chain = Depth(callee, on_chain)
            if depth > best:
                best, best_chain = depth, chain
        on_chain.discard(name)
        memo[name] = (own + best, [name] + best_chain)
        return memo[name]

    deepest = (0, [])
    for name in frames:
        deepest = max(deepest, Depth(name, set()), key=lambda result: result[0])
    return deepest


def DeepestStack(firmware_dir):
    name = "deepest stack"
    target = "at most 64 KiB of the firmware's 128"
    elf = Path(firmware_dir) / "driver" / "foyer.elf"
    if not elf.exists():
        NotMeasured(name, target, f"{elf} was not built")
        return
    import sys
    sys.setrecursionlimit(100000)
    frames = ReadFrames(elf)
    depth, chain = DeepestChain(frames)
    dynamic = sum(1 for frame in frames.values() if frame[2])
    verdict = "meets" if depth <= STACK_LIMIT else "MISSES"
    top = " > ".join(chain[:3]) + (" > ..." if len(chain) > 3 else "")
    Figure(name, f"{depth:,} bytes ({depth / KIB:.1f} KiB, {verdict}): the deepest chain of direct "
           f"calls in the driver's disassembly, each frame its pushes and stack reservation; "
           f"calls through pointers are not followed and {dynamic} functions size part of their "
           f"frame at run time; chain {top}", target)


def DownloadFigure(results_dir):
    """The machine's 8 MiB download by the update's client against a bare receive loop."""
    name = "VM: an 8 MiB archive by the update's HTTP client, against a bare TCP receive loop"
    target = "at most 2 times"
    path = Path(results_dir) / "vm_download.json"
    try:
        run = json.loads(path.read_text())
        client, bare = run["client_seconds"], run["bare_seconds"]
    except (OSError, ValueError, KeyError):
        NotMeasured(name, target, "the download probe did not run (it needs a network namespace "
                    "and the update peers)")
        return
    ratio = client / bare
    verdict = "meets" if ratio <= 2 else "MISSES"
    Figure(name, f"{ratio:.2f} ({client:.3f} s against {bare:.3f} s, {run.get('accelerator')}, "
           f"{verdict})", target)


def VmFigures(firmware_dir):
    """Runs the machine's figures (tools/bench/vm_figures.py), which print their own lines."""
    loader = Path(firmware_dir) / "reference-board" / "loader.efi"
    if not loader.exists():
        for name, target in (
                ("VM without KVM: Down on a setup page until the screen changes, beside GRUB's "
                 "graphical menu in the same run", "no slower than GRUB (about 16 ms)"),
                ("VM without KVM: Delete at POST until the first complete page", "at most 1 s"),
                ("VM without KVM: Down on a setup page and in GRUB's menu, on the guest's counter",
                 "screen complete in at most half of GRUB's time"),
                ("VM without KVM: the product's own share of a boot with no key and time-out 0",
                 "at most 0.3 s"),
                ("VM without KVM: peak pool in setup, in the firmware", "under 48 MiB")):
            NotMeasured(name, target, f"{loader} was not built")
        return
    subprocess.run(["/usr/bin/python3", str(Path(__file__).with_name("vm_figures.py")),
                    "--firmware", str(firmware_dir)], check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--results", required=True, help="folder of the benchmarks' JSON files")
    parser.add_argument("--firmware", required=True, help="the firmware build's folder")
    args = parser.parse_args()
    print("foyer: the figures")
    HostFigures(LoadRuns(args.results))
    DriverSize(args.firmware)
    DeepestStack(args.firmware)
    DownloadFigure(args.results)
    VmFigures(args.firmware)


if __name__ == "__main__":
    main()
