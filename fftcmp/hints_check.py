#!/usr/bin/env python3
"""fftcmp's hints on the mistakes of datapaths nobody here wrote, made by a
small fixed-point FFT of its own and by fftref itself.

    /usr/bin/python3 fftcmp/hints_check.py PATH_TO_FFTCMP PATH_TO_FFTREF

Each case is the output of a datapath with one mistake (or two), compared
with the ideal transform of its input; the hint lines must be the ones
that name it: values clipped by a 15-bit register in 16-bit words, an
impulse times 32767/32768, wrapped words at an SNR near 0 dB (fftref's own
textbook datapath among them), truncation toward zero (on a tone, named
beside a gain, which one tone cannot tell from it), 16-bit twiddles in a
32-bit datapath, the ideal correctly rounded at a scale with no halves, a
scale beside an overflow or a rounding, and fftref's own two mistakes at
once (stages unshifted and the values of a stage that overflow; a loud
tone clipped in a stage).
"""
import math
import os
import random
import subprocess
import sys
import tempfile

FFTCMP = os.path.abspath(sys.argv[1])
FFTREF = os.path.abspath(sys.argv[2])


def rounded(v, k, rule):
    """v / 2^k, rounded by rule."""
    if k <= 0:
        return v << -k
    if rule == "floor":
        return v >> k
    if rule == "zero":
        q = abs(v) >> k
        return q if v >= 0 else -q
    return (v + (1 << (k - 1))) >> k  # half-up


def bounded(v, bits, overflow):
    hi = (1 << (bits - 1)) - 1
    if overflow == "wrap":
        return (v + hi + 1) % (1 << bits) - hi - 1
    return min(hi, max(-hi - 1, v))


def datapath(x, width=16, twiddle=16, shifts=None, rule="half-up", overflow="saturate"):
    """A radix-2 decimation-in-time FFT of the integers x: twiddles of
    twiddle bits, 1.0 as 2^(T-1) - 1, products and shifts rounded by rule,
    a shift a stage (or those of shifts), every value brought within width
    bits by overflow."""
    n = len(x)
    stages = n.bit_length() - 1
    shifts = shifts or [1] * stages
    one = (1 << (twiddle - 1)) - 1
    re = [x[int(f"{k:0{stages}b}"[::-1], 2)] for k in range(n)]
    im = [0] * n
    for s in range(stages):
        half = 1 << s
        for j in range(half):
            c = math.floor(one * math.cos(math.pi * j / half) + 0.5)
            t = math.floor(-one * math.sin(math.pi * j / half) + 0.5)
            for top in range(0, n, 2 * half):
                a, b = top + j, top + j + half
                pr = rounded(re[b] * c - im[b] * t, twiddle - 1, rule)
                pi = rounded(re[b] * t + im[b] * c, twiddle - 1, rule)
                ar, ai = re[a], im[a]
                k = shifts[s]
                re[a] = bounded(rounded(ar + pr, k, rule), width, overflow)
                im[a] = bounded(rounded(ai + pi, k, rule), width, overflow)
                re[b] = bounded(rounded(ar - pr, k, rule), width, overflow)
                im[b] = bounded(rounded(ai - pi, k, rule), width, overflow)
    return re, im


def ideal(x, shift):
    """The transform of x divided by 2^shift, in double precision."""
    n = len(x)
    out = []
    for k in range(n):
        r = sum(v * math.cos(2 * math.pi * k * t / n) for t, v in enumerate(x))
        i = -sum(v * math.sin(2 * math.pi * k * t / n) for t, v in enumerate(x))
        out.append((r / 2 ** shift, i / 2 ** shift))
    return out


def write(path, values, width):
    mask = (1 << width) - 1
    with open(path, "w", newline="") as f:
        f.write("".join(f"{int(v) & mask:0{(width + 3) // 4}X}\r\n" for v in values))


def tone(n, level, k, width=16):
    top = 2 ** (width - 1)
    return [round(level * top * math.cos(2 * math.pi * k * t / n + 0.3)) for t in range(n)]


def noise(n, level, seed, width=16):
    r = random.Random(seed)
    top = 2 ** (width - 1)
    return [max(-top, min(top - 1, round(r.gauss(0.0, level * top)))) for _ in range(n)]


def hints(folder, x, out, width=16, shift=None):
    """The hint lines of fftcmp --ideal on the output out (re, im) of x."""
    write(os.path.join(folder, "in.dat"), x, width)
    write(os.path.join(folder, "or.dat"), out[0], width)
    write(os.path.join(folder, "oi.dat"), out[1], width)
    args = [FFTCMP, "--ideal=in.dat", f"--input-width={width}", f"--width={width}"]
    args += [f"--shift={shift}"] if shift else []
    p = subprocess.run(args + ["or.dat", "oi.dat"], cwd=folder, capture_output=True, text=True)
    lines = p.stdout.splitlines()
    got = [line[11:] for line in lines if line.startswith("hint")]
    verdict = [line[11:] for line in lines if line.startswith("verdict")]
    return got, verdict, p.returncode

WRAPPED_NOISE = ("overflow: the actual words of 244 of 256 bins (0, 1, 2, 3, 4, 6, 7, 8 and 236 more) "
                 "wrapped around, errors near 2^16; errors of up to 36583.166 LSB elsewhere: more "
                 "overflows in the stages?")
WRAPPED_TONE = ("overflow: the actual words of 2 of 256 bins (32, 224) wrapped around, signs flipped "
                "at full scale")


def toward_zero(beta):
    return (f"truncated toward zero: the errors lean against the sign of each value, {beta} LSB on "
            "average, their mean near 0: bits dropped toward zero (C's /) where the ideal is "
            "rounded (fftref --round=zero)")


def gain(g):
    return f"the actual output is {g} times the expected one: a gain that is no power of two"


def shrunk(g):
    return (f"the actual output is {g} times the expected one: truncation toward zero (C's /; "
            "fftref --round=zero), which shrinks a spectrum of a few tones so too (noise tells them "
            "apart), or a gain that is no power of two")


def clipped(g, harmonics):
    return (f"saturation in a stage: the tone of bin 11 (and 245) came out {g} times its size and "
            f"the rest of the error lies at its harmonics (bins {harmonics}): a loud tone clipped "
            "inside the datapath, where a stage's values went beyond its registers (fftref's notes "
            "name the stages that saturate)")


def stage_values(count, off):
    which = (f"overflow in a stage: {count} values of the stage that holds the bins in 8 groups "
             "(stage 3 of radix 2) ")
    if off.startswith("2^"):
        return (which + f"wrapped around, each off by {off} LSB at the output's scale, spread by the "
                "stages after it over the bins (fftref --overflow=wrap names the stages that wrap)")
    return (which + f"went wrong, by up to {off} LSB at the output's scale, spread by the stages "
            "after it over the bins, and nothing else: values beyond that stage's registers, "
            "saturated (fftref's notes name the stages that saturate)")


def precision(db):
    return (f"an error {db} dB below the signal, spread over the bins: what twiddles or products "
            "of about 16 bits give, short of the 32 bits of the words (fftref --twiddle-width=16)?")


def scale(j):
    return f"the actual output is 2^{j} times the expected one: a different shift schedule (--shift)?"


# The hints of each case.  A single coherent tone shrunk by truncation
# toward zero is shrunk by a few LSB as a gain shrinks it: one tone cannot
# tell them apart, and both are named (KISS FFT's tones too: a gain, as
# named); a gain that takes more off a tone than truncation can is a gain.
WANT = {
    "wrapped noise, no shifts": [WRAPPED_NOISE],
    "fftref wrapped noise": [WRAPPED_NOISE],
    "wrapped tone, no shifts": [WRAPPED_TONE],
    "fftref wrapped tone": [WRAPPED_TONE],
    "toward zero, 256 points, noise at 0.2": [toward_zero("1.03")],
    "toward zero, 256 points, noise at 0.01": [toward_zero("0.97")],
    "toward zero, 256 points, tone": [shrunk("0.9995")],
    "toward zero, 1024 points, noise at 0.2": [toward_zero("1.03")],
    "toward zero, 1024 points, noise at 0.01": [toward_zero("1.08")],
    "toward zero, 1024 points, tone": [shrunk("0.9994")],
    "a tone times 0.99": [gain("0.9900")],
    "16-bit twiddles, 32-bit words, noise": [gain("0.9999"), precision("86.90")],
    "16-bit twiddles, 32-bit words, tone": [gain("0.9999"), precision("86.86")],
    "ideal at total:2": ["every word is within half an LSB of the ideal: rounded to nearest", "pass"],
    "8 times, wrapped": [scale(3), "overflow: the actual words of 2 of 256 bins (11, 245) wrapped "
                         "around, errors near 2^16"],
    "4 times, saturated": [scale(2), "saturation: the actual output sits at full scale in 2 of 256 "
                           "bins (11, 245)"],
    "one stage unshifted, floor": [scale(1), "truncated: the mean error is -0.49 LSB, bin 0 off by "
                                   "-2.84: bits dropped (floor) where the ideal is rounded"],
    "fftref stages 1-3 unshifted, saturated": [scale(3), stage_values(6, "448.249")],
    "fftref stages 1-3 unshifted, wrapped": [scale(3), stage_values(11, "2^11")],
    "fftref stage 1 unshifted, a loud tone": [scale(1), clipped("0.64", "33, 55, 77, 99")],
    "fftref radix 4, its inner registers saturated": [clipped("0.64", "33, 55, 77, 99")],
}


def main():
    failures = []
    cases = 0
    with tempfile.TemporaryDirectory() as folder:
        def check(name, got, want):
            nonlocal cases
            cases += 1
            if got != want:
                failures.append(f"{name}: {got}, want {want}")

        # Values clipped by a 15-bit register: a tone whose bins lie near
        # 31000, at +-16383 in 16-bit words.
        x = tone(256, 0.95, 11)
        y = ideal(x, 7)
        clip = [[max(-16383, min(16383, round(v[p]))) for v in y] for p in (0, 1)]
        got, _, _ = hints(folder, x, clip, shift="total:7")
        check("clipped at +-16383", got,
              ["saturation: the actual output is saturated at \u00b116383, the range of 15 bits, in "
               "2 of 256 bins (11, 245): a register of 15 bits in a datapath of 16 (fftref "
               "--stage-widths)"])
        # An impulse times 32767/32768, 32-bit words: a gain, at every size.
        for n in (64, 256, 512, 1024, 4096):
            x = [2 ** 31 - 1] + [0] * (n - 1)
            v = (2 ** 31 - 1) / n * 32767 / 32768
            out = [[round(v)] * n, [0] * n]
            got, _, _ = hints(folder, x, out, width=32)
            check(f"impulse times 32767/32768 at {n}", got,
                  ["the actual output is 0.99997 times the expected one: a gain that is no power "
                   "of two"])
        # Wrapped in the stages, no shifts: an SNR near 0 dB, an overflow;
        # fftref's own textbook datapath so, on a tone and on noise.
        show = []
        for name, x in (("noise", noise(256, 0.2, 1)), ("tone", tone(256, 0.5, 32))):
            got, _, _ = hints(folder, x, datapath(x, shifts=[0] * 8, overflow="wrap"),
                              shift="none")
            show.append((f"wrapped {name}, no shifts", got))
            write(os.path.join(folder, "in.dat"), x, 16)
            subprocess.run([FFTREF, "--input=in.dat", "--model=fixed", "--twiddles=computed", "--overflow=wrap",
                            "--shift=none", "--output=w"], cwd=folder, capture_output=True)
            p = subprocess.run([FFTCMP, "--ideal=in.dat", "--shift=none", "w_real.dat",
                                "w_imag.dat"], cwd=folder, capture_output=True, text=True)
            show.append((f"fftref wrapped {name}", [line[11:] for line in p.stdout.splitlines()
                                                   if line.startswith("hint")]))
        # Truncation toward zero, the shifts and the products, on noise.
        for n in (256, 1024):
            for level in (0.2, 0.01):
                x = noise(n, level, 2)
                got, _, _ = hints(folder, x, datapath(x, rule="zero"))
                show.append((f"toward zero, {n} points, noise at {level}", got))
            x = tone(n, 0.89, 11)
            got, _, _ = hints(folder, x, datapath(x, rule="zero"))
            show.append((f"toward zero, {n} points, tone", got))
        # 16-bit twiddles in a 32-bit datapath.
        for name, x in (("noise", noise(256, 0.2, 3, 32)), ("tone", tone(256, 0.89, 11, 32))):
            got, _, _ = hints(folder, x, datapath(x, width=32), width=32)
            show.append((f"16-bit twiddles, 32-bit words, {name}", got))
        # The ideal correctly rounded at a scale with no halves.
        write(os.path.join(folder, "in.dat"), [32767] + [0] * 255, 16)
        subprocess.run([FFTREF, "--input=in.dat", "--shift=total:2", "--width=20", "--output=i"], cwd=folder)
        p = subprocess.run([FFTCMP, "--ideal=in.dat", "--shift=total:2", "--width=20", "i_real.dat",
                            "i_imag.dat"], cwd=folder, capture_output=True, text=True)
        show.append(("ideal at total:2", [line[11:] for line in p.stdout.splitlines()
                                          if line.startswith(("hint", "verdict"))]))
        # A scale beside an overflow, and beside a rounding.
        x = [a + b for a, b in zip(tone(256, 0.5, 11), noise(256, 0.01, 4))]
        y = ideal(x, 8)
        wrap8 = [[bounded(round(8 * v[p]), 16, "wrap") for v in y] for p in (0, 1)]
        show.append(("8 times, wrapped", hints(folder, x, wrap8)[0]))
        x = [a + b for a, b in zip(tone(256, 0.89, 11), noise(256, 0.01, 4))]
        y = ideal(x, 8)
        sat4 = [[bounded(round(4 * v[p]), 16, "saturate") for v in y] for p in (0, 1)]
        show.append(("4 times, saturated", hints(folder, x, sat4)[0]))
        x = noise(256, 0.1, 5)
        got, _, _ = hints(folder, x, datapath(x, rule="floor", shifts=[0] + [1] * 7))
        show.append(("one stage unshifted, floor", got))
        # A gain that takes 146 LSB off a tone: more than truncation can.
        x = tone(256, 0.89, 11)
        y = ideal(x, 8)
        show.append(("a tone times 0.99", hints(folder, x, [[round(0.99 * v[p]) for v in y]
                                                           for p in (0, 1)])[0]))
        # Two mistakes of fftref's own datapath: its first three stages
        # unshifted, and the values of stage 3 that overflow, saturated or
        # wrapped around; its first stage unshifted on a loud tone, clipped
        # there; and a loud tone clipped in the inner registers of radix 4.
        def fftref_hints(x, options):
            write(os.path.join(folder, "in.dat"), x, 16)
            subprocess.run([FFTREF, "--input=in.dat", "--model=fixed", "--twiddles=computed",
                            "--output=w"] + options, cwd=folder, capture_output=True)
            p = subprocess.run([FFTCMP, "--ideal=in.dat", "w_real.dat", "w_imag.dat"], cwd=folder,
                               capture_output=True, text=True)
            return [line[11:] for line in p.stdout.splitlines() if line.startswith("hint")]
        x = noise(256, 0.2, 1)
        for name, rule in (("saturated", "saturate"), ("wrapped", "wrap")):
            show.append((f"fftref stages 1-3 unshifted, {name}",
                         fftref_hints(x, ["--shift=00011111", f"--overflow={rule}"])))
        x = tone(256, 0.95, 11)
        show.append(("fftref stage 1 unshifted, a loud tone", fftref_hints(x, ["--shift=01111111"])))
        show.append(("fftref radix 4, its inner registers saturated",
                     fftref_hints(x, ["--radix=4", "--output-shift=2", "--overflow-inner=saturate"])))
        for name, got in show:
            check(name, got, WANT[name])
    for line in failures:
        print(line)
    print(f"{cases - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
