"""The board's stage marks, read from a running machine's debug log: every moment carries the
guest's time-stamp counter, and clock lines written as they happen match that counter with the
host's clock, so that a key sent over QMP is timed on the same scale as the guest's own marks.

A mark line is "board: mark CODE TICKS VALUE" (see the loader's stage timing). The log is read as
it grows, a fraction of a millisecond apart, and each clock line is stamped with the host time at
which it was first seen; the earliest sightings bound the match from above."""

import json
import os
import socket
import statistics
import threading
import time

MARK_PREFIX = "board: mark "
SYNC = "S"
KEY_CODES = ("K", "C", "E")
IDLE = "I"
BLIT = "B"
POOL = "P"
DISPATCHED = "1"
RENDERED = "2"
COMPOSED = "3"
PAINTED = "4"
READ_PAUSE_SECONDS = 0.0002


class MarkReader:
    """Follows the debug log in a thread of its own; `marks` holds (code, ticks, value) in log
    order and `syncs` (ticks, host seconds seen)."""

    def __init__(self, path):
        self.path = path
        self.marks = []
        self.syncs = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._follow, daemon=True)
        self._lock = threading.Lock()

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _follow(self):
        handle = None
        pending = b""
        while not self._stop.is_set():
            if handle is None:
                try:
                    handle = os.open(self.path, os.O_RDONLY)
                except FileNotFoundError:
                    time.sleep(0.05)
                    continue
            chunk = os.read(handle, 1 << 16)
            seen = time.perf_counter()
            if not chunk:
                time.sleep(READ_PAUSE_SECONDS)
                continue
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._lock:
                for line in lines:
                    self._take(line.decode(errors="replace"), seen)
        if handle is not None:
            os.close(handle)

    def _take(self, line, seen):
        if not line.startswith(MARK_PREFIX):
            return
        words = line[len(MARK_PREFIX):].split()
        if len(words) != 3 or not words[1].isdigit():
            return
        code, ticks, value = words[0], int(words[1]), int(words[2])
        if code == SYNC:
            self.syncs.append((ticks, seen))
        else:
            self.marks.append((code, ticks, value))

    def snapshot(self):
        with self._lock:
            return list(self.marks), list(self.syncs)


class Clock:
    """Host seconds of a counter value: the slope by least squares over the clock lines, the
    offset from the earliest sighting, so that no guest moment is placed before it was seen."""

    def __init__(self, syncs):
        if len(syncs) < 2:
            raise ValueError("too few clock lines")
        ticks = [t for t, _ in syncs]
        seen = [s for _, s in syncs]
        mean_t, mean_s = statistics.fmean(ticks), statistics.fmean(seen)
        spread = sum((t - mean_t) ** 2 for t in ticks)
        self.seconds_per_tick = sum((t - mean_t) * (s - mean_s)
                                    for t, s in zip(ticks, seen)) / spread
        self.offset = min(s - t * self.seconds_per_tick for t, s in syncs)

    def host(self, ticks):
        return self.offset + ticks * self.seconds_per_tick

    def ticks(self, host_seconds):
        return (host_seconds - self.offset) / self.seconds_per_tick

    def ms(self, ticks):
        return ticks * self.seconds_per_tick * 1e3


class Keyboard:
    """One QMP connection kept open, so that a key's send time is the moment it leaves."""

    def __init__(self, qmp_path):
        self.connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.connection.connect(str(qmp_path))
        self.reader = self.connection.makefile("r")
        json.loads(self.reader.readline())
        self._call({"execute": "qmp_capabilities"})

    def _call(self, message):
        self.connection.sendall(json.dumps(message).encode())
        while True:
            reply = json.loads(self.reader.readline())
            if "return" in reply or "error" in reply:
                return reply

    def press(self, key, hold_ms=30):
        """Sends `key` and returns the host time just before it was sent."""
        message = {"execute": "send-key", "arguments": {
            "keys": [{"type": "qcode", "data": key}], "hold-time": hold_ms}}
        sent = time.perf_counter()
        self._call(message)
        return sent

    def close(self):
        self.connection.close()


def After(marks, start, codes, ticks):
    """Index of the first mark at or after `start` with a code in `codes` and at least `ticks`."""
    for index in range(start, len(marks)):
        code, at, _ = marks[index]
        if code in codes and at >= ticks:
            return index
    return None


def ProductAnswer(marks, clock, sent):
    """The stages of the product's answer to a key sent at host time `sent`, in milliseconds, or
    None when its marks are not all there."""
    # The match may place a guest moment up to the log's reading pause late, never early.
    key = After(marks, 0, ("K",), clock.ticks(sent - 0.002))
    if key is None:
        return None
    dispatched = After(marks, key, (DISPATCHED,), 0)
    rendered = After(marks, dispatched or key, (RENDERED,), 0) if dispatched else None
    composed = After(marks, rendered, (COMPOSED,), 0) if rendered else None
    painted = After(marks, composed, (PAINTED,), 0) if composed else None
    if painted is None:
        return None
    blits = [i for i in range(composed, painted) if marks[i][0] == BLIT]
    at = {name: marks[index][1] for name, index in (
        ("key", key), ("dispatched", dispatched), ("rendered", rendered),
        ("composed", composed), ("painted", painted))}
    since_sent = lambda ticks: (clock.host(ticks) - sent) * 1e3  # noqa: E731
    return {
        "key read": since_sent(at["key"]),
        "dispatch": clock.ms(at["dispatched"] - at["key"]),
        "render": clock.ms(at["rendered"] - at["dispatched"]),
        "paint": clock.ms(at["composed"] - at["rendered"]),
        "blit": clock.ms(at["painted"] - at["composed"]),
        "screen complete": since_sent(at["painted"]),
        "first changed pixels": since_sent(marks[blits[0]][1]) if blits else None,
        "composed pixels": marks[composed][2],
        "blits": len(blits),
        "blit pixels": sum(marks[i][2] for i in blits),
    }


def MenuAnswer(marks, clock, sent):
    """A boot image's answer to a key: read through the console, drawn by Blt calls until it
    polls for the next key."""
    key = After(marks, 0, ("C", "E"), clock.ticks(sent - 0.002))
    if key is None:
        return None
    idle = After(marks, key, (IDLE,), 0)
    end = idle if idle is not None else len(marks)
    blits = [i for i in range(key, end) if marks[i][0] == BLIT]
    since_sent = lambda ticks: (clock.host(ticks) - sent) * 1e3  # noqa: E731
    return {
        "key read": since_sent(marks[key][1]),
        "first changed pixels": since_sent(marks[blits[0]][1]) if blits else None,
        "screen complete": since_sent(marks[blits[-1]][1] if blits else marks[key][1]),
        "blits": len(blits),
        "blit pixels": sum(marks[i][2] for i in blits),
    }


def FirstPage(marks, clock, sent, screen_pixels, quiet_seconds=1.0):
    """Delete at POST until the first complete page: from the key to the end of the last large
    paint (half the screen or more) that is followed by `quiet_seconds` without another, with
    the number of full-screen paints until then."""
    key = After(marks, 0, KEY_CODES, clock.ticks(sent - 0.002))
    if key is None:
        return None
    quiet = quiet_seconds / clock.seconds_per_tick
    last = None
    full = 0
    composed_pixels = 0
    for index in range(key, len(marks)):
        code, ticks, value = marks[index]
        if code == COMPOSED:
            composed_pixels = value
        elif code == PAINTED and composed_pixels * 2 >= screen_pixels:
            if last is not None and ticks - marks[last][1] > quiet:
                break
            last = index
            full += value
    if last is None:
        return None
    return {
        "key read": (clock.host(marks[key][1]) - sent) * 1e3,
        "page complete": (clock.host(marks[last][1]) - sent) * 1e3,
        "full-screen paints": full,
    }


def PoolPeak(marks, clock, sent):
    """The most pool bytes live in the firmware after a key sent at host time `sent`, above what
    was live before it: (peak, before), or None without pool marks on both sides."""
    key = After(marks, 0, KEY_CODES, clock.ticks(sent - 0.002))
    if key is None:
        return None
    before = [value for code, _, value in marks[:key] if code == POOL]
    after = [value for code, _, value in marks[key:] if code == POOL]
    if not before or not after:
        return None
    return max(after) - before[-1], before[-1]


def Medians(answers):
    """Each stage's median over the answers that were measured, and how many were."""
    answers = [answer for answer in answers if answer is not None]
    result = {"count": len(answers)}
    for name in (answers[0] if answers else {}):
        values = [answer[name] for answer in answers if answer.get(name) is not None]
        if values:
            result[name] = statistics.median(values)
    return result
