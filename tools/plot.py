#!/usr/bin/env python3
"""Draws what the generators write: a three-tone sampgen signal (440, 1250
and 2600 Hz at 8000 Hz, one guard bit) with its spectrum, and a 64-point
coefgen table on the unit circle, the picture at the head of README.md.

    tools/plot.py [-o FILE] [--build DIR]

Runs sampgen and coefgen from the PATH (README's quick start puts the build
there), or from the build folder DIR, in a temporary folder, and writes the
picture to FILE (default fftdata.png in the current folder; the extension
picks the format: png, svg, pdf), replaced whole or not at all.  From the
checkout, `tools/plot.py --build build -o docs/fftdata.png` redraws README's.
A comparison of an FFT's output is fftcmp's page: `fftcmp --html=FILE`.

Needs numpy and matplotlib (Debian's python3-numpy, python3-matplotlib).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

FS, WAVES, N, GUARD = 8000, (440, 1250, 2600), 1024, 1
TABLE = 64


def parse(argv):
    p = argparse.ArgumentParser(
        prog="plot.py",
        description="Draws a three-tone sampgen signal, its spectrum and a "
        f"{TABLE}-point coefgen table, the picture at the head of README.md.",
        allow_abbrev=False)
    p.add_argument("-o", "--output", metavar="FILE", default="fftdata.png",
                   help="the picture to write (default: fftdata.png; png, svg or pdf "
                   "by the extension)")
    p.add_argument("--build", metavar="DIR",
                   help="the build folder whose sampgen/sampgen and coefgen/coefgen run "
                   "(default: sampgen and coefgen on the PATH)")
    return p.parse_args(argv)


def program(build, name):
    """The path of a program, or None where it is not there."""
    if build is None:
        return shutil.which(name)
    exe = os.path.join(build, name, name)
    return exe if os.access(exe, os.X_OK) else None


def run(exe, answers, folder):
    """A dialogue of exe with these answers, in folder."""
    subprocess.run([exe], input=answers.encode(), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def words(path, bits):
    """The signed values of a file of hex words of the given width."""
    import numpy as np

    with open(path, "rb") as f:
        raw = [int(line, 16) for line in f.read().split(b"\r\n") if line]
    return np.array([v - (1 << bits) if v >= 1 << (bits - 1) else v for v in raw])


def draw(samples, real, imag, out):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np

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
    # Beside the output first, then renamed over it: a failed run leaves
    # an earlier picture as it was.
    folder, name = os.path.split(os.path.abspath(out))
    fmt = os.path.splitext(name)[1][1:].lower() or "png"
    fd, temp = tempfile.mkstemp(prefix=name + ".unfinished-", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            fig.savefig(f, format=fmt, dpi=90)
        umask = os.umask(0)
        os.umask(umask)
        mode = os.stat(out).st_mode & 0o7777 if os.path.exists(out) else 0o666 & ~umask
        os.chmod(temp, mode)
        os.replace(temp, out)
    except BaseException:
        os.unlink(temp)
        raise


def main():
    a = parse(sys.argv[1:])
    exes = {name: program(a.build, name) for name in ("sampgen", "coefgen")}
    for name, exe in exes.items():
        if exe is None:
            where = (f"in {a.build}/{name}/" if a.build is not None
                     else "on the PATH (README's quick start puts it there; or --build DIR)")
            sys.exit(f"plot.py: no {name} {where}")
    try:
        import matplotlib  # noqa: F401
        import numpy  # noqa: F401
    except ImportError as e:
        sys.exit(f"plot.py: {e.name} is needed (Debian's python3-matplotlib, python3-numpy)")
    with tempfile.TemporaryDirectory() as folder:
        answers = f"{FS} {len(WAVES)} {' '.join(map(str, WAVES))} {N} {GUARD} 1\n"
        run(exes["sampgen"], answers, folder)
        samples = words(os.path.join(folder, "input.dat"), 16)
        run(exes["coefgen"], f"{TABLE} 1\n", folder)
        real = words(os.path.join(folder, "twid_real.dat"), 24) / 256 / 32767
        imag = words(os.path.join(folder, "twid_imag.dat"), 24) / 256 / 32767
    try:
        draw(samples, real, imag, a.output)
    except OSError as e:
        sys.exit(f"plot.py: {a.output}: {e.strerror or e}")
    except ValueError as e:
        sys.exit(f"plot.py: {a.output}: {e}")
    print(a.output)


if __name__ == "__main__":
    main()
