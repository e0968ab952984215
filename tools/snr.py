#!/usr/bin/env python3
"""SNR of sampgen's signal against the ideal one, in both modes.

    tools/snr.py SAMPGEN [N ...]

Runs SAMPGEN (the built program) for 440, 1250 and 2600 Hz at 8000 Hz with
one guard bit, in the default mode and with --exact, for each sample count N
(default 4096 and 65536), and prints the SNR of the first N words against the
ideal signal: the sum of cos(2 pi n f / fs) with exact phases (fractions),
scaled by 32768 / (waves x 2^guard bits).  By Parseval this is the SNR that
an FFT of the words shows against the ideal spectrum.
"""
import math
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

FS = 8000
TONES = (440, 1250, 2600)
GUARD = 1


def words(sampgen, n, exact):
    with tempfile.TemporaryDirectory() as d:
        cmd = [sampgen, "-r", str(FS), "-n", str(n), "-g", str(GUARD), "-C", d]
        for f in TONES:
            cmd += ["-f", str(f)]
        if exact:
            cmd.append("--exact")
        subprocess.run(cmd, check=True)
        with open(os.path.join(d, "input.dat"), "rb") as fh:
            lines = fh.read().split(b"\r\n")[:-1]
    return [int(w, 16) - (0x10000 if int(w, 16) >= 0x8000 else 0) for w in lines]


def snr(got, n):
    scale = 32768 / (len(TONES) * 2 ** GUARD)
    signal = noise = 0.0
    for k in range(n):
        ideal = scale * sum(math.cos(2 * math.pi * (Fraction(k * f, FS) % 1)) for f in TONES)
        signal += ideal * ideal
        noise += (got[k] - ideal) ** 2
    return 10 * math.log10(signal / noise)


def main():
    sampgen = sys.argv[1]
    counts = [int(a) for a in sys.argv[2:]] or [4096, 65536]
    print("| samples | default mode | --exact |")
    print("|---|---|---|")
    for n in counts:
        d = words(sampgen, n, False)
        e = words(sampgen, n, True)
        print(f"| {n} | {snr(d, min(n, len(d))):.1f} dB | {snr(e, n):.1f} dB |")


if __name__ == "__main__":
    main()
