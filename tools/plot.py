#!/usr/bin/env python3
"""Draws what the programs write: a three-tone sampgen signal with its
spectrum, and a coefgen table on the unit circle, into docs/fftdata.png.

    /usr/bin/python3 tools/plot.py [BUILD_DIR]

Needs matplotlib (Debian's python3-matplotlib) and a build of both programs.
Documentation only; the tests do not use it.
"""
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))

FS, WAVES, N, GUARD = 8000, (440, 1250, 2600), 1024, 1
TABLE = 64


def run(program, answers, folder):
    exe = os.path.join(BUILD, program, program)
    subprocess.run([exe], input=answers.encode(), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def words(path, bits):
    """The signed values of a file of hex words of the given width."""
    with open(path, "rb") as f:
        raw = [int(line, 16) for line in f.read().split(b"\r\n") if line]
    return np.array([v - (1 << bits) if v >= 1 << (bits - 1) else v for v in raw])


def main():
    with tempfile.TemporaryDirectory() as folder:
        answers = f"{FS} {len(WAVES)} {' '.join(map(str, WAVES))} {N} {GUARD} 1\n"
        run("sampgen", answers, folder)
        samples = words(os.path.join(folder, "input.dat"), 16)
        run("coefgen", f"{TABLE} 1\n", folder)
        real = words(os.path.join(folder, "twid_real.dat"), 24) / 256 / 32767
        imag = words(os.path.join(folder, "twid_imag.dat"), 24) / 256 / 32767

    fig = plt.figure(figsize=(12, 7.5))
    grid = fig.add_gridspec(2, 2, width_ratios=(1.6, 1))

    ax = fig.add_subplot(grid[0, 0])
    t = np.arange(len(samples)) / FS * 1e3
    shown = t < 10
    ax.step(t[shown], samples[shown], where="post", lw=1)
    ax.axhline(32767 / 2 ** GUARD, color="grey", lw=0.5, ls="--")
    ax.axhline(-32768 / 2 ** GUARD, color="grey", lw=0.5, ls="--")
    ax.set_title(f"sampgen: {' + '.join(map(str, WAVES))} Hz at {FS} Hz, "
                 f"{GUARD} guard bit (first 10 ms)")
    ax.set_xlabel("time (ms)")
    ax.set_ylabel("sample word")

    ax = fig.add_subplot(grid[1, 0])
    n = len(samples)
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(n))) / (n / 4) / 32768
    freq = np.fft.rfftfreq(n, 1 / FS)
    ax.plot(freq, 20 * np.log10(np.maximum(spectrum, 1e-9)), lw=0.8)
    ax.set_ylim(-130, 5)
    ax.set_title(f"spectrum of input.dat ({n} samples, Hann window)")
    ax.set_xlabel("frequency (Hz)")
    ax.set_ylabel("dB full scale")

    ax = fig.add_subplot(grid[:, 1])
    circle = np.linspace(0, 2 * np.pi, 400)
    ax.plot(np.cos(circle), np.sin(circle), color="grey", lw=0.5)
    ax.plot(real, imag, "o", ms=3)
    ax.plot(real[:1], imag[:1], "o", ms=6, color="C3")
    ax.set_aspect("equal")
    ax.set_xlim(-1.15, 1.15)
    ax.set_ylim(-1.15, 1.15)
    ax.axhline(0, color="grey", lw=0.3)
    ax.axvline(0, color="grey", lw=0.3)
    ax.set_title(f"coefgen: {TABLE}-point twiddles\n(twid_real.dat, twid_imag.dat; entry 0 in red)")
    ax.set_xlabel("real")
    ax.set_ylabel("imaginary")

    fig.tight_layout()
    out = os.path.join(TOP, "docs", "fftdata.png")
    fig.savefig(out, dpi=90)
    print(out)


if __name__ == "__main__":
    main()
