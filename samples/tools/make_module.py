#!/usr/bin/env python3
"""Writes ansiscope's sample music module, samples/lantern.mod.

A 4-channel ProTracker module (the "M.K." form): five instruments made here
from sums of sines and a fixed noise generator, and a tune of four patterns
written out below.  Nothing in it comes from anywhere else.

    python3 samples/tools/make_module.py            # write samples/lantern.mod
    python3 samples/tools/make_module.py OUT.mod    # write it elsewhere

Standard library only.  The same bytes come out on every run.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.dirname(HERE)

ROWS = 64
CHANNELS = 4

# Amiga periods (finetune 0) of octaves 1 to 3, from C.
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]


def period(note):
    """'C-2', 'G#1': the period of that note."""
    octave = int(note[2])
    return PERIODS[(octave - 1) * 12 + NAMES.index(note[:2])]


class Noise:
    """A 16-bit Galois shift register: the same hiss on every run."""

    def __init__(self):
        self.state = 0xACE1

    def next(self):
        bit = self.state & 1
        self.state >>= 1
        if bit:
            self.state ^= 0xB400
        return (self.state & 0xFF) / 127.5 - 1.0


def to_bytes(values):
    return bytes(max(-128, min(127, int(round(v * 127)))) & 0xFF for v in values)


def cycle(length, harmonics):
    """One period of `length` samples, a sum of (harmonic, level) sines."""
    peak = sum(abs(level) for _, level in harmonics)
    return [sum(level * math.sin(2 * math.pi * h * i / length) for h, level in harmonics) / peak
            for i in range(length)]


def instruments():
    """(name, data, volume, loop start, loop length) for each instrument; the
    loop is in bytes, length 0 for none."""
    lead = cycle(32, [(1, 1.0), (2, 0.45), (3, 0.3), (5, 0.12)]) * 2
    bass = cycle(64, [(1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25)]) * 2
    pad = cycle(64, [(1, 1.0), (3, 0.2), (4, 0.35), (6, 0.1)]) * 2
    kick = []
    phase = 0.0
    for i in range(1400):
        hz = 60 + 140 * math.exp(-i / 160)
        phase += 2 * math.pi * hz / 8287
        kick.append(math.sin(phase) * math.exp(-i / 500))
    noise = Noise()
    hat = [noise.next() * math.exp(-i / 90) * 0.8 for i in range(700)]
    return [
        ("lantern lead", to_bytes(lead), 48, 0, len(lead)),
        ("harbour bass", to_bytes(bass), 56, 0, len(bass)),
        ("low tide kick", to_bytes(kick), 64, 0, 0),
        ("spray hat", to_bytes(hat), 36, 0, 0),
        ("night pad", to_bytes(pad), 30, 0, len(pad)),
    ]


LEAD, BASS, KICK, HAT, PAD = 1, 2, 3, 4, 5

# The tune: four chords a pattern, sixteen rows each.
CHORDS = [
    ["C-2", "G#1", "D#2", "A#1"],
    ["F-1", "C-2", "G#1", "G-1"],
    ["C-2", "G#1", "D#2", "A#1"],
    ["F-1", "G-1", "C-2", "C-2"],
]
# Chord tones for the pad's arpeggio: semitones over the root.
SHAPES = {"C-2": 0x37, "G#1": 0x47, "D#2": 0x47, "A#1": 0x47, "F-1": 0x37, "G-1": 0x47}
# The melody, a note or "" (hold) or "^" (let it fade) for each even row.
MELODY = [
    "G-2 . D#2 . F-2 G-2 . ^ C-3 . A#2 . G-2 . F-2 ^".split(),
    "D#2 . C-2 . D#2 F-2 . G-2 G#2 . G-2 . F-2 . D#2 ^".split(),
    "G-2 . D#2 . F-2 G-2 . A#2 C-3 . D-3 . D#3 . D-3 ^".split(),
    "C-3 . A#2 . G#2 G-2 . F-2 D#2 . D-2 . C-2 . . ^".split(),
]


def cell(note=None, instrument=0, effect=0, param=0):
    p = period(note) if note else 0
    return bytes([(instrument & 0xF0) | (p >> 8), p & 0xFF, ((instrument & 0x0F) << 4) | effect, param])


def pattern(index):
    rows = [[cell() for _ in range(CHANNELS)] for _ in range(ROWS)]
    for chord_number, root in enumerate(CHORDS[index]):
        first = 16 * chord_number
        # Bass: the root on the beat, the octave answer between.
        bass_octave = root[:2] + "1"
        rows[first][1] = cell(bass_octave, BASS)
        rows[first + 6][1] = cell(bass_octave, BASS, 0xC, 40)
        rows[first + 8][1] = cell(root[:2] + "2", BASS, 0xC, 44)
        rows[first + 12][1] = cell(bass_octave, BASS, 0xC, 36)
        # Pad: the chord as a fast arpeggio, fading in over the chord.
        rows[first][3] = cell(root[:2] + "2", PAD, 0x0, SHAPES[root])
        for r in range(1, 16):
            rows[first + r][3] = cell(None, 0, 0x0, SHAPES[root])
    for r in range(0, ROWS, 4):
        drum = KICK if r % 8 == 0 else HAT
        if index == 3 and r >= 56:
            drum = KICK  # a roll into the top
        rows[r][2] = cell("C-2", drum)
        if r % 8 == 4:
            rows[r + 2][2] = cell("C-3", HAT, 0xC, 20)
    for step, note in enumerate(MELODY[index]):
        r = 4 * step
        if note == ".":
            continue
        if note == "^":
            rows[r][0] = cell(None, 0, 0xA, 0x04)  # slide the volume down
            continue
        rows[r][0] = cell(note, LEAD)
    if index == 0:
        rows[0][0] = cell(MELODY[0][0], LEAD, 0xF, 5)  # speed 5: a brisk tempo
    return b"".join(b"".join(row) for row in rows)


def module():
    title = b"lantern harbour".ljust(20, b"\0")
    headers = b""
    data = b""
    made = instruments()
    for number in range(31):
        if number < len(made):
            name, samples, volume, loop_start, loop_length = made[number]
            if len(samples) % 2:
                samples += b"\0"
            words = len(samples) // 2
            start, length = (loop_start // 2, loop_length // 2) if loop_length else (0, 1)
            headers += struct.pack(">22sHBBHH", name.encode(), words, 0, volume, start, length)
            data += samples
        else:
            headers += struct.pack(">22sHBBHH", b"", 0, 0, 0, 0, 1)
    order = [0, 1, 2, 3]
    song = bytes([len(order), 127]) + bytes(order).ljust(128, b"\0")
    patterns = b"".join(pattern(i) for i in range(len(CHORDS)))
    return title + headers + song + b"M.K." + patterns + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SAMPLES, "lantern.mod")
    with open(out, "wb") as f:
        f.write(module())


if __name__ == "__main__":
    main()
