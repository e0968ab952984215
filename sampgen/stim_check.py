#!/usr/bin/python3
"""The stimuli of sampgen --exact against their definition, recomputed with
mpmath at 160 bits from the values as the program holds them (single
precision), on random cases from a fixed seed: every word must be the one
the definition gives, rounded to nearest with halves away from zero (a value
within 2^-50 of a half taken as that half) and clamped; the count of clamped
words and the coherent cycles must be the ones the program reports.  A
window multiplies the whole signal, its coefficients the published
decimals; its coherent gain and noise bandwidth in param.dat must be the
sums over the samples, rounded to double.

    stim_check.py SAMPGEN [CASES]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

mp.prec = 160
MASK = (1 << 64) - 1


def f32(text):
    """The float nearest the decimal text, exactly, as a Fraction."""
    return Fraction(struct.unpack("f", struct.pack("f", float(text)))[0])


def mpq(x):
    """A Fraction as an mpf."""
    return mpf(x.numerator) / x.denominator


def splitmix64(seed, i):
    z = (seed + (i + 1) * 0x9E3779B97F4A7C15) & MASK
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def gauss(seed, n):
    a = splitmix64(seed, 2 * n) >> 11
    b = splitmix64(seed, 2 * n + 1) >> 11
    u1 = mpf(a + 1) / mpf(2) ** 53
    u2 = mpf(b) / mpf(2) ** 53
    r = mpmath.sqrt(-2 * mpmath.log(u1))
    return r * mpmath.cospi(2 * u2), r * mpmath.sinpi(2 * u2)


def bins(freqs, fs, n, complex_):
    """The coherent M of each frequency, by brute force over every M."""
    chosen = []
    for f in freqs:
        x = abs(f) * n / fs
        free = []
        for m in range(1, (n - 1) // 2 + 1):
            if math.gcd(m, n) != 1:
                continue
            key = m if f >= 0 else -m
            if any(c == key if complex_ else abs(c) == m for c in chosen):
                continue
            free.append(m)
        if not free:
            return None
        m = min(free, key=lambda c: (abs(c - x), c))
        chosen.append(m if f >= 0 else -m)
    return chosen


# The windows as sums of cosines, a0 - a1 cos(2 pi n / N) + a2 cos(4 pi n / N)
# - ..., with the coefficients as their authors publish them.
WINDOWS = {
    "hann": ["0.5", "0.5"],
    "hamming": ["0.54", "0.46"],
    "blackman-harris": ["0.35875", "0.48829", "0.14128", "0.01168"],
    "flat-top": ["0.21557895", "0.41663158", "0.277263158", "0.083578947", "0.006947368"],
}


def window(name, n):
    """The window's values over n samples, in mpmath."""
    terms = [Fraction(a) * (-1) ** k for k, a in enumerate(WINDOWS[name])]
    return [sum(mpq(a) * mpmath.cospi(mpq(Fraction(2 * k * j % (2 * n), n)))
                for k, a in enumerate(terms)) for j in range(n)]


def word(v, width):
    """v rounded as the program rounds, and whether it was clamped."""
    a = abs(v)
    t = mpmath.floor(a)
    frac = a - t
    q = int(t) + (1 if frac >= 0.5 or abs(frac - mpf(0.5)) < mpf(2) ** -50 else 0)
    q = -q if v < 0 else q
    top = 1 << (width - 1)
    return max(-top, min(top - 1, q)), q > top or q < -top


def random_case(rng):
    fs_text = rng.choice(["8000", "44100", "48000", "96000", "12345.5", "1000000"])
    fs = f32(fs_text)
    n = rng.randrange(16, 400)
    width = rng.randrange(4, 33)
    guard = rng.choice([0, 0, 0, 1, 2, -1])
    args = ["-r", fs_text, "-n", str(n), "--exact", "--width=%d" % width, "--format=dec"]
    if guard:
        args.append("-g%d" % guard)
    coherent = rng.random() < 0.3
    complex_ = rng.random() < 0.3
    tones = []  # (frequency, level or None, phase or None)
    for _ in range(rng.randrange(0, 6)):
        f_text = "%.2f" % (rng.uniform(-0.6, 0.6) * float(fs) if complex_ else
                           rng.uniform(0, 0.6) * float(fs))
        level = phase = None
        if rng.random() < 0.5:
            args += ["-f", f_text]
        else:
            text = f_text
            if rng.random() < 0.7:
                level = "%.2f" % rng.uniform(-60, 3)
                text += "," + level
            if rng.random() < 0.5:
                phase = "%.3f" % rng.uniform(-360, 360)
                text += ("" if level else ",") + "," + phase
            args.append("--tone=" + text)
        tones.append((f32(f_text), level, phase))
    noise = seed = impulse = dc = None
    if rng.random() < 0.4 or not tones:
        noise = "%.1f" % rng.uniform(-90, 0)
        args.append("--noise=" + noise)
        seed = rng.choice([1, 7, 2**64 - 1, rng.randrange(2**64)])
        if seed != 1 or rng.random() < 0.5:
            args.append("--seed=%d" % seed)
        else:
            seed = 1
    if rng.random() < 0.3:
        impulse = rng.randrange(n)
        args.append("--impulse=%d" % impulse)
    if rng.random() < 0.3:
        dc = "%.4f" % rng.uniform(-1, 1)
        args.append("--dc=" + dc)
    if coherent:
        args.append("--coherent")
    if complex_:
        args.append("--complex")
    args += ["-j", rng.choice(["1", "3", "8"])]
    win = rng.choice([None, None] + sorted(WINDOWS))
    if win:
        args.append("--window=" + win)
    return {"fs": fs, "n": n, "width": width, "guard": guard, "tones": tones,
            "coherent": coherent, "complex": complex_, "noise": noise, "seed": seed,
            "impulse": impulse, "dc": dc, "window": win, "args": args}


def reference(c):
    """The words of the case's real and imaginary parts, the clamped count,
    and the coherent M (or None)."""
    full = mpf(2) ** (c["width"] - 1 - max(c["guard"], 0))
    n_tones = len(c["tones"])
    freqs = [f for f, _, _ in c["tones"]]
    ms = bins(freqs, c["fs"], c["n"], c["complex"]) if c["coherent"] else None
    if c["coherent"] and ms is None:
        return None
    waves = []
    for i, (f, level, phase) in enumerate(c["tones"]):
        amp = full * mpf(10) ** (mpq(f32(level)) / 20) if level else full / n_tones
        ph = mpq(f32(phase)) / 360 if phase else mpf(0)
        rate = Fraction(ms[i], c["n"]) if ms else f / c["fs"]  # turns a sample
        waves.append((amp, ph, rate))
    sigma = full * mpf(10) ** (mpq(f32(c["noise"])) / 20) if c["noise"] else None
    dc = mpq(f32(c["dc"])) * full if c["dc"] else mpf(0)
    win = window(c["window"], c["n"]) if c["window"] else [mpf(1)] * c["n"]
    re, im, clamped = [], [], 0
    for k in range(c["n"]):
        vr, vi = dc, mpf(0)
        for amp, ph, rate in waves:
            x = k * rate
            x = mpq(x - math.floor(x)) + ph
            vr += amp * mpmath.cospi(2 * x)
            vi += amp * mpmath.sinpi(2 * x)
        if sigma is not None:
            g1, g2 = gauss(c["seed"], k)
            vr += sigma * g1
            vi += sigma * g2
        if c["impulse"] == k:
            vr += full
        vr *= win[k]
        vi *= win[k]
        w, cl = word(vr, c["width"])
        re.append(w)
        clamped += cl
        if c["complex"]:
            w, cl = word(vi, c["width"])
            im.append(w)
            clamped += cl
    return re, im, clamped, ms


def words_of(path):
    with open(path, "rb") as f:
        return [int(line) for line in f.read().split(b"\r\n") if line]


def window_figures(name, n):
    """The window's coherent gain and noise bandwidth over n samples, each
    rounded to double."""
    w = window(name, n)
    total = sum(w)
    return float(total / n), float(n * sum(x * x for x in w) / (total * total))


def window_lines(folder):
    """The gain and bandwidth that param.dat gives."""
    with open(os.path.join(folder, "param.dat")) as f:
        lines = f.read().splitlines()
    gain = [float(x.split("= ")[1]) for x in lines if x.startswith("Window coherent gain = ")]
    bins = [float(x.split("= ")[1].split()[0]) for x in lines
            if x.startswith("Window noise bandwidth = ")]
    return (gain[0] if gain else None), (bins[0] if bins else None)


def main():
    exe = os.path.abspath(sys.argv[1])
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rng = random.Random(20261223)
    failed = 0
    for i in range(cases):
        c = random_case(rng)
        ref = reference(c)
        with tempfile.TemporaryDirectory() as d:
            run = subprocess.run([exe] + c["args"], cwd=d, capture_output=True, text=True)
            what = "case %d: sampgen %s" % (i, " ".join(c["args"]))
            if ref is None:
                if run.returncode != 1 or "no whole number of cycles" not in run.stderr:
                    print(what + ": a tone without a free bin was not refused", run.stderr)
                    failed += 1
                continue
            if run.returncode != 0:
                print(what + ": status %d: %s" % (run.returncode, run.stderr))
                failed += 1
                continue
            re, im, clamped, ms = ref
            if c["complex"]:
                got_re = words_of(os.path.join(d, "input_real.dat"))
                got_im = words_of(os.path.join(d, "input_imag.dat"))
            else:
                got_re, got_im = words_of(os.path.join(d, "input.dat")), []
            notes = run.stderr.splitlines()
            got_clamped = sum(int(x.split()[2]) for x in notes if "clamped" in x)
            got_ms = [int(x.split(", ")[1].split()[0]) for x in notes if "cycles in" in x]
            bad = [k for k in range(c["n"]) if got_re[k] != re[k]]
            bad += [k for k in range(len(im)) if got_im[k] != im[k]]
            if bad or len(got_re) != c["n"] or len(got_im) != len(im):
                k = bad[0] if bad else 0
                print(what + ": %d words differ, first at sample %d" % (len(bad), k))
                failed += 1
            elif got_clamped != clamped:
                print(what + ": %d clamped, not %d" % (got_clamped, clamped))
                failed += 1
            elif ms is not None and got_ms != ms:
                print(what + ": cycles %s, not %s" % (got_ms, ms))
                failed += 1
            elif c["window"] and window_lines(d) != window_figures(c["window"], c["n"]):
                print(what + ": param.dat says %s, not %s"
                      % (window_lines(d), window_figures(c["window"], c["n"])))
                failed += 1
    print("stim_check: %d cases, %d failed" % (cases, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
