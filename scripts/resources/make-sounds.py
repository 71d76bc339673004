#!/usr/bin/env python3
"""Writes the application's own sounds into Resources/Sounds, as 16-bit mono WAV at
44.1 kHz, from plain synthesis (pure Python; the same bytes every run):

  savedsound3.wav   played when a comic was saved as one archive file: two soft bell
                    tones a fourth apart (E6 then A6), 0.45 s, fading out

    python3 scripts/resources/make-sounds.py
"""

import math
import pathlib
import struct
import wave

RATE = 44100
SOUNDS = pathlib.Path(__file__).resolve().parents[2] / "Resources" / "Sounds"


def bell(frequency, start, length, level):
    """A bell-like tone: a few inharmonic partials with their own decays and a short attack."""
    partials = [(1.0, 1.0, 7.0), (2.76, 0.35, 11.0), (5.4, 0.12, 18.0)]
    samples = {}
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        value = 0.0
        for ratio, gain, decay in partials:
            value += gain * math.exp(-decay * t) * math.sin(2 * math.pi * frequency * ratio * t)
        samples[first + i] = level * attack * value
    return samples


def mix(parts, length):
    out = [0.0] * int(length * RATE)
    for part in parts:
        for index, value in part.items():
            if index < len(out):
                out[index] += value
    # The last 30 ms fade to silence, so the end never clicks.
    fade = int(0.03 * RATE)
    for i in range(fade):
        out[-1 - i] *= i / fade
    return out


def write(name, samples):
    SOUNDS.mkdir(parents=True, exist_ok=True)
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.7 * 32767 / peak
    with wave.open(str(SOUNDS / name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))


def main():
    write("savedsound3.wav", mix([bell(1318.5, 0.0, 0.45, 0.8), bell(1760.0, 0.09, 0.36, 0.7)], 0.45))


if __name__ == "__main__":
    main()
