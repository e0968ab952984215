#!/usr/bin/env python3
"""Draws what the programs write: a three-tone sampgen signal with its
spectrum, and a coefgen table on the unit circle, into docs/fftdata.png;
or, with compare, an FFT's output against the expected one from the files
fftcmp reads (the same operands and options): both spectra in dB and the
error of each bin, into docs/fftcmp.png or the file of -o.

    /usr/bin/python3 tools/plot.py [BUILD_DIR]
    /usr/bin/python3 tools/plot.py compare [-o PNG] [FFTCMP OPTIONS] FILES...

Needs matplotlib (Debian's python3-matplotlib) and numpy; the first form a
build of both programs. Documentation only; the tests do not use it.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "compare"
                        else os.path.join(TOP, "build"))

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


def read_words(path, fmt, bits):
    """The signed words of a file as fftcmp reads it: hex, bin or dec, CR LF
    or LF, blank lines and // comments skipped."""
    values = []
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").splitlines():
            line = line.split("//", 1)[0].strip()
            if not line:
                continue
            v = int(line, {"hex": 16, "bin": 2, "dec": 10}[fmt])
            if fmt != "dec" and v >= 1 << (bits - 1):
                v -= 1 << bits
            values.append(v)
    return np.array(values, dtype=float)


def read_set(names, interlaced, fmt, bits):
    if interlaced:
        both = read_words(names[0], fmt, bits)
        return both[0::2] + 1j * both[1::2]
    return read_words(names[0], fmt, bits) + 1j * read_words(names[1], fmt, bits)


def compare(argv):
    p = argparse.ArgumentParser(prog="plot.py compare")
    p.add_argument("-o", dest="out", default=os.path.join(TOP, "docs", "fftcmp.png"))
    p.add_argument("-i", "--interlaced", action="store_true")
    p.add_argument("--format", default="hex", choices=("hex", "bin", "dec"))
    p.add_argument("--width", type=int, default=16)
    p.add_argument("--actual-order", default="natural", choices=("natural", "bitrev"))
    p.add_argument("--ideal")
    p.add_argument("--imag")
    p.add_argument("--input-format", default="hex", choices=("hex", "bin", "dec"))
    p.add_argument("--input-width", type=int, default=16)
    p.add_argument("--shift", default="all")
    p.add_argument("--inverse", action="store_true")
    p.add_argument("files", nargs="+")
    a, _ = p.parse_known_args(argv)  # fftcmp's other options change no figure drawn

    files = a.files
    if a.ideal:
        x = read_words(a.ideal, a.input_format, a.input_width)
        if a.imag:
            x = x + 1j * read_words(a.imag, a.input_format, a.input_width)
        n = len(x)
        y = np.fft.ifft(x) * n if a.inverse else np.fft.fft(x)
        d = {"all": n, "none": 1}.get(a.shift) or 2 ** sum(int(c) for c in a.shift)
        expected, label = y / d, "ideal transform of " + os.path.basename(a.ideal)
    else:
        k = 1 if a.interlaced else 2
        expected, label = read_set(files[:k], a.interlaced, a.format, a.width), "expected"
        files = files[k:]
    actual = read_set(files, a.interlaced, a.format, a.width)
    n = len(actual)
    if a.actual_order == "bitrev":
        bits = n.bit_length() - 1
        actual = actual[[int(f"{k:0{bits}b}"[::-1], 2) for k in range(n)]]

    full = 2.0 ** (a.width - 1)
    def db(v):
        return 20 * np.log10(np.maximum(np.abs(v), 1e-3) / full)
    error = np.abs(actual - expected)
    snr = 10 * np.log10(np.sum(np.abs(expected) ** 2) / max(np.sum(error ** 2), 1e-300))

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(12, 7.5), sharex=True,
                                      gridspec_kw={"height_ratios": (1.6, 1)})
    bins = np.arange(n)
    top.plot(bins, db(expected), lw=1.6, color="C0", label=label)
    top.plot(bins, db(actual), lw=0.7, color="C3", label="actual " + ", ".join(
        os.path.basename(f) for f in files))
    top.set_ylabel("dB full scale")
    top.set_ylim(-100, 5)
    top.legend(loc="upper right")
    top.set_title(f"fftcmp: {n} bins, SNR {snr:.2f} dB")
    bottom.vlines(bins, 0, error, lw=0.8, color="C2")
    bottom.set_xlabel("bin")
    bottom.set_ylabel("|actual - expected| (LSB)")
    bottom.set_xlim(0, n - 1)
    fig.tight_layout()
    fig.savefig(a.out, dpi=90)
    print(a.out)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "compare":
        compare(sys.argv[2:])
        return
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
