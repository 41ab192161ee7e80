#!/usr/bin/env python3
"""Writes the seed inputs of the dialog_reports fuzz target (encoding in
dialog_reports_fuzz.cpp) into fuzz/corpus/dialog_reports/."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "dialog_reports")

STORED = (170, 86, 150, 110, 70, 150, 110, 70)
GATES = [(60, 40), (60, 220), (128, 40), (128, 220), (196, 40), (196, 220), (230, 40), (230, 220)]
TICK = b"\x90"
UNPLUG = b"\xf0"
PLUG = b"\xf8"


def header(flags=0, step=1, serial=2, inslot=0, outslot=0, calib=STORED, seq=(168, 72), gain=9,
           skipseq=False):
    return bytes([flags, step | (serial << 2), inslot, outslot, *calib, *seq, gain,
                  0x80 if skipseq else 0])


def report(r):
    return bytes([len(r) - 1]) + bytes(r)


def status(buttons, x, y, gain):
    return bytes([0x50, buttons & 0xFF, (buttons >> 8) & 0xFF, x, y, gain])


def reply(code, qualifier, data=()):
    r = [2, 0, code, qualifier, *data]
    return report(r + [0] * (12 - len(r)))


def wait(ms):
    out = b""
    while ms > 0:
        step = min(ms, 160)
        out += bytes([0x40 + (step + 9) // 10 - 1])
        ms -= step
    return out


def stall(ms):
    return bytes([0xD0 + min(15, ms // 250 - 1)])


def repeat(n):
    return bytes([0xB0, n])


def mouse(kind, x, y):
    return bytes([0xA0 + kind, x, y])


LINK_REPLIES = (reply(0x08, 0x81, (0x7B, 0xC1)) + reply(0x7C, 0, (9,)) + reply(0x72, 0, (9,)) +
                reply(0x1A, 0x10, (2, 1)) + reply(0x0B, 0, (0x4B, 0x1C, 0xFD, 6)) +
                reply(0x73, 0, (0,)))

# Every seed keeps within an input's budgets (dialog_reports_fuzz.cpp): at
# most 32 reports, 40 ms of time operations and two tick or stall operations,
# then the closing tick.
SEEDS = {
    "h8-link-start": header() + b"\xc0" + LINK_REPLIES + wait(40) + stall(750) + stall(750) +
    b"".join(status(0, x, y, 9) for x, y in [(128, 128)] + GATES),
    "h8-gates": header() + b"".join(status(1 << g, x, y, 9) + repeat(2)
                                    for g, (x, y) in enumerate(GATES)) + wait(40) +
    status(0, 128, 128, 12) + repeat(3),
    "seq-calibration": header(flags=0x04, seq=(0, 0)) +
    b"".join(status(0x400, 128, y, 9) for y in [128, 30, 230, 128]) + wait(40) + stall(2250) +
    status(0x400, 128, 128, 9),
    "h8-fine-tune": header(flags=0x40, step=3) + status(0, 128, 128, 9) + TICK +
    mouse(0, 70, 120) + mouse(1, 70, 120) + mouse(3, 80, 120) + mouse(2, 80, 120) + b"\x82" +
    wait(40),
    "seq-fine-tune": header(flags=0x44, step=3) + status(0x400, 128, 128, 9) + TICK +
    mouse(1, 50, 60) + mouse(3, 50, 90) + mouse(2, 50, 90) + b"\x82" + wait(40),
    "h8-test": header(step=2) + status(1, 60, 40, 9) +
    wait(40) + status(0, 128, 128, 9) + TICK + b"\x81\x80" + status(2, 60, 220, 9),
    "alt-product": header(flags=0x01, gain=64) + b"\xc0" + reply(0x00, 0x81, (0x9D, 0xC1)) +
    reply(0x6F, 0, (64,)) + reply(0x70, 0, (64,)) + reply(0x7E, 0, STORED) +
    reply(0x86, 0, (5, 6)) + wait(40) + stall(250) + status(0, 128, 128, 64),
    "long-slot-short-reports": header(serial=1, inslot=52, outslot=52) + report([1, 0]) +
    report([2]) + report([2, 0, 0x0B, 0, 0xFF, 0xFF, 0xFF, 0xFF]) +
    report([1, 0, 0, 3, 251, 3, 251, 3, 251, 3, 251, 9] + [7] * 40) + wait(40),
    "skip-window": header(flags=0x80) + status(0, 128, 128, 9) + repeat(20) + wait(40) +
    b"\xc1" + stall(750) + status(0, 128, 128, 9),
    "h8-sampling-quiet": header() + b"".join(status(1 << g, x, y, 9) + repeat(2)
                                                      for g, (x, y) in enumerate(GATES)) +
    wait(40) + stall(1250),
    # "-skipseq": the H8 test with the sequential steps left out.
    "h8-test-skipseq": header(step=2, skipseq=True) + b"".join(status(1 << g, x, y, 9)
                                                               for g, (x, y) in enumerate(GATES)) +
    wait(40),
    "adjust-skip-read": header() + b"\x80" + reply(0x7E, 0, STORED) + wait(40) + b"\x80" + TICK,
    # A worked gate pattern, the shifter pulled and plugged in again, then
    # time with the lever untouched: the old trace must not be stored.
    "replug-after-gates": header() + b"".join(status(1 << g, x, y, 9)
                                                       for g, (x, y) in enumerate(GATES)) +
    wait(40) + UNPLUG + PLUG + stall(1250) + stall(4000),
    "replug-link-start": header(flags=0x40, step=3) + UNPLUG + PLUG + wait(40) +
    b"\xc0" + LINK_REPLIES + stall(1250),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
