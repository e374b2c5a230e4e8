#!/usr/bin/python3
"""The figures of ./bench that only a running machine gives, measured without KVM: how long Delete
at POST takes to show the first complete page, how long Down on a setup page takes to be answered
beside Down in GRUB's menu, and the product's own share of a boot that nothing stops.

Keys and pages are timed twice. On the guest's time-stamp counter: the board marks the key reads,
the product's stages and every Blt (tools/bench/stage_marks.py), in runs without screen dumps.
By screen dumps, as a person watching would see it: a dump holds QEMU's main loop for some tens
of milliseconds and stalls the guest, which bounds that figure's resolution. Prints one line per
figure; a figure that could not be had says why."""

import argparse
import os
import statistics
import struct
import sys
import tempfile
import time
import uuid
from pathlib import Path

from PIL import Image, ImageChops

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "machine"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import machine  # noqa: E402
from boot_variables import add_variables, disk_path, load_option  # noqa: E402
import stage_marks  # noqa: E402

BOOT_SECONDS = 180
PAGE_SECONDS = 30
SETTLE_SECONDS = 4
CHANGE_SECONDS = 5
DOWN_PRESSES = 5
GRUB_SECONDS = 120
# The product's own time-out variable, in seconds.
SETUP_STATE_GUID = uuid.UUID("6E9A738A-0E1F-4173-8753-F854FF808BBE")
# A page counts as complete when at most this share of its pixels still differs from the settled
# screen (the clock and the animations keep changing a few).
COMPLETE_SHARE = 0.005
# Pixels that change on their own (clock, animations) are learnt over this long before a key.
LIVE_SECONDS = 2.5
HANDED_OVER = "board: handing over to POST"
IMAGE_LOADING = "board: loading a boot image"
IMAGE_LOADED = "board: boot image loaded"
IMAGE_STARTING = "board: starting a boot image"
GRUB_BANNER = "GNU GRUB"
LOG_POLL_SECONDS = 0.005
GRAB_PAUSE_SECONDS = 0.02
# Timed on the counter: presses each, and the pause that lets an answer end and its marks reach
# the log before the next key.
TIMED_PRESSES = 16
TIMED_PAUSE_SECONDS = 0.6
STAGE_MARKS_WORD = "board-stage-marks"
SCREEN_PIXELS = machine.SCREEN_WIDTH * machine.SCREEN_HEIGHT
MIB = 1024 * 1024


def Figure(name, value, target):
    print(f"figure: {name}: {value} (target: {target})", flush=True)


class Screen:
    """Screen dumps of one machine into a scratch folder, as images with the host time taken."""

    def __init__(self, vm, folder):
        self.vm = vm
        self.folder = Path(folder)
        self.count = 0

    def grab(self):
        self.count += 1
        path = self.folder / f"shot{self.count % 4}.png"
        self.vm.screenshot(path)
        taken = time.monotonic()
        with Image.open(path) as image:
            image = image.convert("RGB")
        # Dumps back to back hold QEMU's main loop, and with it the machine's devices and keys.
        time.sleep(GRAB_PAUSE_SECONDS)
        return taken, image


def ChangedPixels(a, b, mask=None):
    # Counted by the image library's histogram: a count in Python would take longer than a screen
    # dump, and the time to a change would then be measured in comparisons, not in dumps.
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 8 else 0)
    if mask is not None:
        difference = ImageChops.subtract(difference, mask)
    return difference.histogram()[255]


def LiveMask(screen, seconds):
    """The pixels that change without a key over `seconds`, widened a little."""
    _, first = screen.grab()
    mask = Image.new("L", first.size, 0)
    deadline = time.monotonic() + seconds
    previous = first
    while time.monotonic() < deadline:
        _, image = screen.grab()
        changed = ImageChops.difference(previous, image).convert("L").point(
            lambda v: 255 if v > 8 else 0)
        mask = ImageChops.lighter(mask, changed)
        previous = image
    return mask.resize((mask.width // 8, mask.height // 8), Image.Resampling.BOX).point(
        lambda v: 255 if v else 0).resize(mask.size, Image.Resampling.NEAREST), previous


def TimeToChange(vm, screen, key):
    """Seconds from sending `key` until the first screen dump that differs outside the pixels
    that change on their own, or None."""
    mask, before = LiveMask(screen, LIVE_SECONDS)
    pressed = time.monotonic()
    vm.press(key, hold_ms=30)
    while time.monotonic() - pressed < CHANGE_SECONDS:
        taken, image = screen.grab()
        if ChangedPixels(before, image, mask) > 0:
            return taken - pressed
    return None


def WaitForLine(vm, text, seconds):
    """The host time at which `text` was first seen in the debug log, polled finely, or None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if text in vm.log_text():
            return time.monotonic()
        if vm.process.poll() is not None:
            return None
        time.sleep(LOG_POLL_SECONDS)
    return None


def Median(values):
    values = [value for value in values if value is not None]
    return statistics.median(values) if values else None


def SetupRun(firmware_dir, scratch):
    """Delete at POST until the first complete page; then Down on an Advanced page, five times."""
    state = Path(scratch) / "setup"
    machine.make_state(state)
    results = {}
    with machine.Machine(firmware_dir, state) as vm:
        screen = Screen(vm, scratch)
        vm.wait_for_log(HANDED_OVER, timeout=BOOT_SECONDS)
        time.sleep(1)
        _, post_screen = screen.grab()
        pressed = time.monotonic()
        vm.press("delete", hold_ms=30)
        shots = []
        left_post = None
        while time.monotonic() - pressed < PAGE_SECONDS:
            shot = screen.grab()
            shots.append(shot)
            limit = shot[1].width * shot[1].height * COMPLETE_SHARE
            if left_post is None:
                if ChangedPixels(post_screen, shot[1]) > limit:
                    left_post = shot[0]
            elif shot[0] - left_post > SETTLE_SECONDS and ChangedPixels(shots[-2][1],
                                                                         shot[1]) <= limit:
                break
        if left_post is not None:
            final = shots[-1][1]
            limit = final.width * final.height * COMPLETE_SHARE
            for taken, image in shots:
                if ChangedPixels(image, final) <= limit:
                    results["page"] = taken - pressed
                    break
        # F7 leaves the QX page for the Advanced mode's pages, where Down walks the rows.
        vm.press("f7", hold_ms=30)
        time.sleep(SETTLE_SECONDS)
        # Down and Up in turn, so that every press moves the focus: a Down on the last row
        # changes nothing on the screen and would be timed until the clock next changes.
        results["down"] = Median(TimeToChange(vm, screen, "down" if i % 2 == 0 else "up")
                                 for i in range(DOWN_PRESSES))
    return results


def LineTimes(vm, last, seconds):
    """The host time at which each line of the debug log was first seen, polled finely, until
    `last` is seen: a list of (time, line), or None when it never comes."""
    deadline = time.monotonic() + seconds
    seen = 0
    times = []
    while time.monotonic() < deadline:
        lines = vm.log_text().split("\n")
        now = time.monotonic()
        # The last piece is the line still being written (empty after a whole line).
        for line in lines[seen:len(lines) - 1]:
            times.append((now, line))
        seen = max(seen, len(lines) - 1)
        if any(line.startswith(last) for _, line in times):
            return times
        if vm.process.poll() is not None:
            return None
        time.sleep(LOG_POLL_SECONDS)
    return None


def ProductShare(times):
    """From the hand-over to the start of the boot image, less every LoadImage of the firmware
    (a boot option that names no file is loaded twice: its path, then the removable-media
    default)."""
    handed_over = next((t for t, line in times if line.startswith(HANDED_OVER)), None)
    started = next((t for t, line in times if line.startswith(IMAGE_STARTING)), None)
    if handed_over is None or started is None:
        return None, None
    loading = [t for t, line in times if line.startswith(IMAGE_LOADING)]
    loaded = [t for t, line in times if line.startswith(IMAGE_LOADED)]
    loads = sum(end - begin for begin, end in zip(loading, loaded))
    return (started - handed_over) - loads, loads


def BootRun(firmware_dir, scratch):
    """A boot with no key and time-out 0: the product's share from the hand-over to the start of
    the boot image, on the machine's second boot (the first also writes the defaults of the
    password record, once); then Down in GRUB's menu, five times."""
    state = Path(scratch) / "boot"
    machine.make_state(state)
    add_variables(state / "vars.fd", [
        ("Boot0001", load_option("Boot disk", disk_path())),
        ("BootOrder", struct.pack("<H", 1)),
        ("SetupTimeout", struct.pack("<H", 0), SETUP_STATE_GUID.bytes_le),
    ])
    results = {}
    with machine.Machine(firmware_dir, state) as vm:
        times = LineTimes(vm, IMAGE_STARTING, BOOT_SECONDS + GRUB_SECONDS)
        if times is not None:
            results["first_share"], _ = ProductShare(times)
    for log in (state / "debug.log", state / "serial.log"):
        log.unlink(missing_ok=True)
    with machine.Machine(firmware_dir, state) as vm:
        screen = Screen(vm, scratch)
        times = LineTimes(vm, IMAGE_STARTING, BOOT_SECONDS + GRUB_SECONDS)
        if times is None:
            return results
        results["share"], results["loading"] = ProductShare(times)
        deadline = time.monotonic() + GRUB_SECONDS
        while time.monotonic() < deadline:
            try:
                if GRUB_BANNER in vm.serial_log.read_text(errors="replace"):
                    break
            except FileNotFoundError:
                pass
            time.sleep(0.2)
        else:
            return results
        # Up first, so that GRUB stops its count-down and the menu waits.
        vm.press("up", hold_ms=30)
        time.sleep(1)
        downs = []
        for _ in range(DOWN_PRESSES):
            downs.append(TimeToChange(vm, screen, "down"))
            vm.press("up", hold_ms=30)
            time.sleep(0.5)
        results["grub_down"] = Median(downs)
    return results


def TimedPresses(vm, reader, keyboard, keys, answer):
    """Presses `keys` in turn, TIMED_PRESSES times, and times each answer on the counter."""
    sent = []
    for i in range(TIMED_PRESSES):
        sent.append(keyboard.press(keys[i % len(keys)]))
        time.sleep(TIMED_PAUSE_SECONDS)
    time.sleep(TIMED_PAUSE_SECONDS)
    marks, syncs = reader.snapshot()
    clock = stage_marks.Clock(syncs)
    return stage_marks.Medians(answer(marks, clock, at) for at in sent)


def TimedSetupRun(firmware_dir, scratch):
    """On the counter, without screen dumps: Delete at POST until the first complete page; Down
    and Up on the QX page; then Down and Up on an Advanced page."""
    state = Path(scratch) / "timed-setup"
    machine.make_state(state)
    results = {}
    with machine.Machine(firmware_dir, state, loader_words=[STAGE_MARKS_WORD]) as vm, \
            stage_marks.MarkReader(vm.debug_log) as reader:
        vm.wait_for_log(HANDED_OVER, timeout=BOOT_SECONDS)
        keyboard = stage_marks.Keyboard(vm.qmp_file)
        time.sleep(1)
        sent = keyboard.press("delete")
        time.sleep(PAGE_SECONDS / 3)
        marks, syncs = reader.snapshot()
        delete_sent = sent
        results["page"] = stage_marks.FirstPage(marks, stage_marks.Clock(syncs), sent,
                                                SCREEN_PIXELS)
        results["qx"] = TimedPresses(vm, reader, keyboard, ("down", "up"),
                                     stage_marks.ProductAnswer)
        keyboard.press("f7")
        time.sleep(SETTLE_SECONDS)
        results["advanced"] = TimedPresses(vm, reader, keyboard, ("down", "up"),
                                           stage_marks.ProductAnswer)
        keyboard.close()
        marks, syncs = reader.snapshot()
        results["pool"] = stage_marks.PoolPeak(marks, stage_marks.Clock(syncs), delete_sent)
    return results


def TimedGrubRun(firmware_dir, scratch):
    """On the counter, without screen dumps: Down and Up in GRUB's menu, started by a boot with
    no key and time-out 0."""
    state = Path(scratch) / "timed-grub"
    machine.make_state(state)
    add_variables(state / "vars.fd", [
        ("Boot0001", load_option("Boot disk", disk_path())),
        ("BootOrder", struct.pack("<H", 1)),
        ("SetupTimeout", struct.pack("<H", 0), SETUP_STATE_GUID.bytes_le),
    ])
    with machine.Machine(firmware_dir, state, loader_words=[STAGE_MARKS_WORD]) as vm, \
            stage_marks.MarkReader(vm.debug_log) as reader:
        if not WaitForGrub(vm):
            return None
        keyboard = stage_marks.Keyboard(vm.qmp_file)
        # Up first, so that GRUB stops its count-down and the menu waits.
        keyboard.press("up")
        time.sleep(1)
        result = TimedPresses(vm, reader, keyboard, ("down", "up"), stage_marks.MenuAnswer)
        keyboard.close()
    return result


def WaitForGrub(vm):
    deadline = time.monotonic() + BOOT_SECONDS + GRUB_SECONDS
    while time.monotonic() < deadline:
        try:
            if GRUB_BANNER in vm.serial_log.read_text(errors="replace"):
                return True
        except FileNotFoundError:
            pass
        if vm.process.poll() is not None:
            return False
        time.sleep(0.2)
    return False


def Ms(value):
    return "-" if value is None else f"{value:.1f}"


def TimedFigures(timed, grub, dumps, grub_dump):
    """The counter's figures, with the screen dumps' beside them."""
    target = "screen complete in at most half of GRUB's time, first pixels no later than GRUB's"
    grub = grub or {}
    for page, name in (("advanced", "an Advanced page"), ("qx", "the QX page")):
        answer = timed.get(page) or {}
        if not answer.get("count") or not grub.get("count"):
            Figure(f"VM without KVM: Down on {name}, on the guest's counter, beside GRUB's menu",
                   f"not measured (setup {answer.get('count', 0)} answers, GRUB "
                   f"{grub.get('count', 0)})", target)
            continue
        complete, grub_complete = answer["screen complete"], grub["screen complete"]
        first, grub_first = answer.get("first changed pixels"), grub.get("first changed pixels")
        meets = complete <= grub_complete / 2 and first is not None and (
            grub_first is None or first <= grub_first)
        dump = (f"; by screen dumps {Milliseconds(dumps)} against GRUB's "
                f"{Milliseconds(grub_dump)}" if page == "advanced" and dumps and grub_dump
                else "")
        Figure(f"VM without KVM: Down on {name}, on the guest's counter, beside GRUB's menu",
               f"key read {Ms(answer['key read'])} ms (GRUB {Ms(grub['key read'])}), dispatch "
               f"{Ms(answer['dispatch'])}, render {Ms(answer['render'])}, paint "
               f"{Ms(answer['paint'])} ({answer['composed pixels']:,.0f} px), blit "
               f"{Ms(answer['blit'])} ({answer['blits']:.0f} Blt, {answer['blit pixels']:,.0f} "
               f"px); screen complete {Ms(complete)} ms (GRUB {Ms(grub_complete)}), first "
               f"changed pixels {Ms(first)} (GRUB {Ms(grub_first)}); medians of "
               f"{answer['count']} and {grub['count']} presses from QMP's send-key "
               f"({'meets' if meets else 'MISSES'}){dump}", target)
    page = timed.get("page")
    target = "at most 0.5 s, one full-screen paint"
    name = "VM without KVM: Delete at POST until the first complete page, on the guest's counter"
    if page is None:
        Figure(name, "not measured, no page was painted after Delete", target)
    else:
        meets = page["page complete"] <= 500 and page["full-screen paints"] <= 1
        Figure(name, f"{page['page complete']:.0f} ms from QMP's send-key (key read at "
               f"{page['key read']:.1f}), {page['full-screen paints']} full-screen paints "
               f"({'meets' if meets else 'MISSES'})", target)


def PoolFigure(timed):
    name = "VM without KVM: peak pool in setup, in the firmware"
    target = "under 48 MiB"
    pool = timed.get("pool")
    if pool is None:
        Figure(name, "not measured, the board wrote no pool marks", target)
        return
    peak, before = pool
    verdict = "meets" if peak < 48 * MIB else "MISSES"
    Figure(name, f"{peak / MIB:.1f} MiB above the {before / MIB:.1f} MiB live before Delete, the "
           f"most live at once over Delete, the QX page, F7 and the Advanced pages' keys, by the "
           f"board's watch on AllocatePool and FreePool ({verdict})", target)


def Milliseconds(seconds):
    return f"{seconds * 1e3:.0f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--firmware", required=True, help="the firmware build's folder")
    parser.add_argument("--counter-only", action="store_true",
                        help="only the figures of the guest's counter, without screen dumps")
    args = parser.parse_args()
    os.environ["FOYER_ACCEL"] = "tcg"
    with tempfile.TemporaryDirectory() as scratch:
        timed = TimedSetupRun(args.firmware, scratch)
        grub = TimedGrubRun(args.firmware, scratch)
        if args.counter_only:
            TimedFigures(timed, grub, None, None)
            PoolFigure(timed)
            return
        setup = SetupRun(args.firmware, scratch)
        boot = BootRun(args.firmware, scratch)
    TimedFigures(timed, grub, setup.get("down"), boot.get("grub_down"))
    PoolFigure(timed)

    name = ("VM without KVM: Down on a setup page until the screen changes, beside GRUB's "
            "graphical menu in the same run")
    target = "no slower than GRUB (about 16 ms, the limit of a screen dump)"
    down, grub = setup.get("down"), boot.get("grub_down")
    if down is None or grub is None:
        Figure(name, "not measured, the screen did not change after Down "
               f"(setup {down}, GRUB {grub})", target)
    else:
        verdict = "meets" if down <= grub else "MISSES"
        Figure(name, f"{Milliseconds(down)} against GRUB's {Milliseconds(grub)}, medians of "
               f"{DOWN_PRESSES} presses timed by screen dumps ({verdict})", target)

    name = "VM without KVM: Delete at POST until the first complete page"
    page = setup.get("page")
    if page is None:
        Figure(name, "not measured, setup did not show within "
               f"{PAGE_SECONDS} s of Delete", "at most 1 s")
    else:
        verdict = "meets" if page <= 1 else "MISSES"
        Figure(name, f"{Milliseconds(page)}, from the key to the first screen dump within "
               f"{COMPLETE_SHARE:.1%} of the settled QX page ({verdict})", "at most 1 s")

    name = "VM without KVM: the product's own share of a boot with no key and time-out 0"
    share = boot.get("share")
    if share is None:
        Figure(name, "not measured, no boot image was started", "at most 0.3 s")
    else:
        verdict = "meets" if share <= 0.3 else "MISSES"
        first = boot.get("first_share")
        first_text = (f"; the machine's first boot, which also writes the password record's "
                      f"defaults, took {Milliseconds(first)}" if first is not None else "")
        Figure(name, f"{Milliseconds(share)} on the machine's second boot, from the board's "
               f"hand-over to POST until POST announces the boot image, less the firmware's "
               f"LoadImage calls ({Milliseconds(boot['loading'])}), on the board's debug log "
               f"({verdict}){first_text}", "at most 0.3 s")


if __name__ == "__main__":
    main()
