#!/usr/bin/python3
"""fftref against implementations of its own definitions, written apart
from it: the fixed model's datapath in Python integers (exact at every
width), and the ideal transform as direct sums in mpmath at 40 digits.

    reference_test.py BUILD_DIR [CASES]

Runs fftref (with sampgen's and coefgen's files where the flow has them)
in a scratch folder for each generated case and compares every word, the
notes on standard error and the exit status."""

import os
import random
import subprocess
import sys
import tempfile

import mpmath

BUILD = os.path.abspath(sys.argv[1])
CASES = int(sys.argv[2]) if len(sys.argv) > 2 else 60
FFTREF = os.path.join(BUILD, "fftref", "fftref")
COEFGEN = os.path.join(BUILD, "coefgen", "coefgen")


def sext(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


def word_text(v, bits, fmt):
    u = v & ((1 << bits) - 1)
    if fmt == "hex":
        return "%0*X" % ((bits + 3) // 4, u)
    if fmt == "bin":
        return format(u, "0%db" % bits)
    return str(sext(v, bits))


def write_words(path, words, bits, fmt, crlf):
    eol = "\r\n" if crlf else "\n"
    with open(path, "w", newline="") as f:
        f.write("".join(word_text(w, bits, fmt) + eol for w in words))


def read_words(path, bits, fmt):
    out = []
    with open(path, newline="") as f:
        for line in f.read().replace("\r\n", "\n").split("\n"):
            if line:
                out.append(sext(int(line, {"hex": 16, "bin": 2, "dec": 10}[fmt]), bits))
    return out


# The fixed model, from its definition.
def shift_round(v, k, mode):
    if k == 0:
        return v
    if mode == "floor":
        return v >> k
    if mode == "half-up":
        return (v + (1 << (k - 1))) >> k
    q, rest = v >> k, v & ((1 << k) - 1)
    half = 1 << (k - 1)
    return q + 1 if rest > half or (rest == half and q & 1) else q


def fixed(xr, xi, c, d, w, t, stages, rnd, rprod, overflow, inverse):
    n = len(xr)
    bits = n.bit_length() - 1
    rev = [int(format(i, "0%db" % bits)[::-1], 2) if bits else 0 for i in range(n)]
    re = [xr[rev[i]] for i in range(n)]
    im = [xi[rev[i]] for i in range(n)]
    lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
    counts = []

    def bring(v):
        if lo <= v <= hi:
            return v
        counts[-1] += 1
        if overflow == "wrap":
            return sext(v, w)
        return lo if v < lo else hi

    h = 1
    for sh in stages:
        counts.append(0)
        m = 2 * h
        for g in range(0, n, m):
            for j in range(h):
                cc, dd = c[j * (n // m)], d[j * (n // m)]
                if inverse:
                    dd = -dd
                a, b = g + j, g + j + h
                tr = shift_round(re[b] * cc - im[b] * dd, t - 1, rprod)
                ti = shift_round(re[b] * dd + im[b] * cc, t - 1, rprod)
                ar, ai = re[a], im[a]
                re[a] = bring(shift_round(ar + tr, sh, rnd))
                im[a] = bring(shift_round(ai + ti, sh, rnd))
                re[b] = bring(shift_round(ar - tr, sh, rnd))
                im[b] = bring(shift_round(ai - ti, sh, rnd))
        if overflow == "error" and counts[-1]:
            return None, None, counts
        h *= 2
    return re, im, counts


# The ideal transform, from its definition.
def ideal(xr, xi, divisor, w, inverse):
    mpmath.mp.dps = 40
    n = len(xr)
    sign = 1 if inverse else -1
    lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
    roots = [mpmath.expjpi(mpmath.mpf(2 * sign * k) / n) for k in range(n)]
    out_r, out_i = [], []
    saturated = 0
    for k in range(n):
        s = mpmath.mpc(0)
        for j in range(n):
            s += mpmath.mpc(xr[j], xi[j]) * roots[(j * k) % n]
        for part, out in ((s.real / divisor, out_r), (s.imag / divisor, out_i)):
            # Halves away from zero; a value within 1e-30 of a half is one.
            fl = mpmath.floor(part)
            frac = part - fl
            if abs(frac - mpmath.mpf(0.5)) < mpmath.mpf(10) ** -30:
                q = int(fl) + 1 if part > 0 else int(fl)
            else:
                q = int(fl) + 1 if frac > 0.5 else int(fl)
            saturated += q < lo or q > hi
            out.append(min(max(q, lo), hi))
    return out_r, out_i, saturated


def run(args, cwd):
    p = subprocess.run([FFTREF] + args, cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stderr


failures = []


def check(name, cond, detail=""):
    if not cond:
        failures.append(name + (": " + detail if detail else ""))


def fixed_case(rng, i, work, n=None, w=None, t=None, full=False, extreme=False):
    n = n or 2 ** rng.randint(1, 10)
    w = w or rng.randint(8, 32)
    t = t or rng.randint(2, 32)
    win = w if full else rng.randint(2, w)
    word = rng.randint(t, 32) if rng.random() < 0.5 else max(24, t)
    stages_n = n.bit_length() - 1
    shift = "none" if full else rng.choice(["all", "none", "digits"])
    stages = [1] * stages_n if shift == "all" else [0] * stages_n
    if shift == "digits":
        stages = [rng.randint(0, 3) for _ in range(stages_n)]
        shift = "".join(map(str, stages))
    rnd = rng.choice(["floor", "half-up", "even"])
    rprod = rng.choice([None, "floor", "half-up", "even"])
    overflow = rng.choice(["saturate", "wrap"] if full else ["saturate", "wrap", "error"])
    inverse = extreme or rng.random() < 0.3
    interlaced = rng.random() < 0.3
    fin, ftw, fout = (rng.choice(["hex", "bin", "dec"]) for _ in range(3))
    amp = 1 << (win - 1)
    scale = 1.0 if full else rng.choice([1.0, 0.01, 0.3])
    xr = [max(-amp, min(amp - 1, int(rng.randint(-amp, amp - 1) * scale))) for _ in range(n)]
    xi = [max(-amp, min(amp - 1, int(rng.randint(-amp, amp - 1) * scale))) for _ in range(n)]
    if extreme:  # the largest products' sums there are: 2^(W+T-1)
        xr = xi = [-amp] * n
    write_words(os.path.join(work, "x.dat"), xr, win, fin, rng.random() < 0.5)
    write_words(os.path.join(work, "y.dat"), xi, win, fin, rng.random() < 0.5)
    # The twiddles: coefgen's correctly rounded ones, or any words at all.
    if rng.random() < 0.7 and not extreme:
        subprocess.run([COEFGEN, "-n", str(n), "--exact", "--width=%d" % t, "--word=%d" % word,
                        "--format=" + ftw] + (["-i"] if interlaced else []), cwd=work, check=True)
    else:
        half = n // 2
        c = [rng.randint(-(1 << (t - 1)), (1 << (t - 1)) - 1) << (word - t) for _ in range(half)]
        d = [rng.randint(-(1 << (t - 1)), (1 << (t - 1)) - 1) << (word - t) for _ in range(half)]
        if extreme:
            c = d = [-(1 << (t - 1)) << (word - t)] * half
        if interlaced:
            write_words(os.path.join(work, "twids.dat"),
                        [v for pair in zip(c, d) for v in pair], word, ftw, True)
        else:
            write_words(os.path.join(work, "twid_real.dat"), c, word, ftw, True)
            write_words(os.path.join(work, "twid_imag.dat"), d, word, ftw, False)
    if interlaced:
        tw = read_words(os.path.join(work, "twids.dat"), word, ftw)
        c, d = tw[0::2], tw[1::2]
    else:
        c = read_words(os.path.join(work, "twid_real.dat"), word, ftw)
        d = read_words(os.path.join(work, "twid_imag.dat"), word, ftw)
    c = [v >> (word - t) for v in c]
    d = [v >> (word - t) for v in d]
    for f in ("ref_real.dat", "ref_imag.dat", "refs.dat"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))

    args = ["--model=fixed", "--input=x.dat", "--imag=y.dat", "--input-format=" + fin,
            "--input-width=%d" % win, "--width=%d" % w, "--twiddle-format=" + ftw,
            "--twiddle-width=%d" % t, "--word=%d" % word, "--shift=" + shift, "--round=" + rnd,
            "--overflow=" + overflow, "--format=" + fout]
    if rprod:
        args.append("--round-products=" + rprod)
    if inverse:
        args.append("--inverse")
    if interlaced:
        args.append("-i")
    status, err = run(args, work)
    want_r, want_i, counts = fixed(xr, xi, c, d, w, t, stages, rnd, rprod or rnd, overflow,
                                   inverse)
    name = "fixed %d: %s" % (i, " ".join(args))
    if want_r is None:
        s = len(counts)
        check(name, status == 1, "status %d" % status)
        check(name, err == "fftref: stage %d: %d values overflow %d bits (--overflow=error): "
              "no file written\n" % (s, counts[-1], w), err)
        check(name, not os.path.exists(os.path.join(work, "ref_real.dat")) and
              not os.path.exists(os.path.join(work, "refs.dat")))
        return
    check(name, status == 0, "status %d: %s" % (status, err))
    verb = "wrapped" if overflow == "wrap" else "saturated"
    notes = "".join("fftref: stage %d: %d values %s\n" % (s + 1, k, verb)
                    for s, k in enumerate(counts) if k)
    check(name, err == notes, repr(err) + " != " + repr(notes))
    if interlaced:
        got = read_words(os.path.join(work, "refs.dat"), w, fout)
        got_r, got_i = got[0::2], got[1::2]
    else:
        got_r = read_words(os.path.join(work, "ref_real.dat"), w, fout)
        got_i = read_words(os.path.join(work, "ref_imag.dat"), w, fout)
    check(name, got_r == want_r and got_i == want_i, "words differ")


def ideal_case(rng, i, work, xr=None, xi=None, shift=None, w=None):
    n = len(xr) if xr else rng.choice([1, 2, 3, 5, 7, 8, 12, 16, 17, 30, 32, 48, 60, 64])
    win = rng.randint(2, 32)
    w = w or rng.randint(2, 32)
    pow2 = n & (n - 1) == 0
    if shift is None:
        shift = rng.choice(["all", "none", "total"] + (["digits"] if pow2 and n > 1 else []))
        if shift == "digits":
            shift = "".join(str(rng.randint(0, 3)) for _ in range(n.bit_length() - 1))
        if shift == "total":  # up to 3 a stage of a radix-2 schedule of n points
            shift = "total:%d" % rng.randint(0, 3 * (n - 1).bit_length())
    if shift == "all":
        divisor = n
    elif shift == "none":
        divisor = 1
    elif shift.startswith("total:"):
        divisor = 2 ** int(shift[6:])
    else:
        divisor = 2 ** sum(map(int, shift))
    amp = 1 << (win - 1)
    if xr is None:
        scale = rng.choice([1.0, 0.001])
        xr = [int(rng.randint(-amp, amp - 1) * scale) for _ in range(n)]
        xi = [int(rng.randint(-amp, amp - 1) * scale) if rng.random() < 0.5 else 0
              for _ in range(n)]
    else:
        win = 32
    inverse = rng.random() < 0.3
    write_words(os.path.join(work, "x.dat"), xr, win, "dec", False)
    write_words(os.path.join(work, "y.dat"), xi, win, "dec", True)
    args = ["--input=x.dat", "--imag=y.dat", "--input-format=dec", "--input-width=%d" % win,
            "--width=%d" % w, "--shift=" + shift, "--format=dec"] + \
        (["--inverse"] if inverse else [])
    status, err = run(args, work)
    name = "ideal %d: %s" % (i, " ".join(args))
    want_r, want_i, saturated = ideal(xr, xi, divisor, w, inverse)
    note = "fftref: %d word%s saturated to %d bits\n" % (
        saturated, "" if saturated == 1 else "s", w) if saturated else ""
    check(name, status == 0 and err == note, "status %d: %r, not %r" % (status, err, note))
    got_r = read_words(os.path.join(work, "ref_real.dat"), w, "dec")
    got_i = read_words(os.path.join(work, "ref_imag.dat"), w, "dec")
    check(name, got_r == want_r and got_i == want_i,
          "words differ: %s %s / %s %s" % (got_r[:8], got_i[:8], want_r[:8], want_i[:8]))


def real_case(rng, i, work, xr=None, shift="all", w=None, win=None, inverse=None, n=None,
              layout=None):
    """The ideal real transform: the bins of n real words in a layout, or the
    n real words of a spectrum's bins 0 ... n/2 (the imaginary parts of bins
    0 and n/2 taken as 0), from the direct sums of the whole transform."""
    n = n or (len(xr) if xr else rng.choice([2, 4, 6, 8, 10, 12, 16, 30, 32, 48, 64]))
    win = win or rng.randint(2, 32)
    w = w or rng.randint(2, 32)
    layout = layout or rng.choice(["half", "full", "packed"])
    inverse = rng.random() < 0.5 if inverse is None else inverse
    divisor = {"all": n, "none": 1}[shift]
    amp = 1 << (win - 1)
    h = n // 2
    words = {"half": h + 1, "full": n, "packed": h}[layout]
    if inverse:
        # The spectrum's words, as the layout holds them; the whole
        # spectrum its bins 0 ... n/2 and their mirror.
        yr = xr or [rng.randint(-amp, amp - 1) for _ in range(words)]
        yi = [rng.randint(-amp, amp - 1) for _ in range(words)] if not xr else [-amp] * words
        br, bi = yr[:h + 1] + [0] * (h + 1 - len(yr[:h + 1])), yi[:h + 1] + [0] * (h + 1 - len(yi[:h + 1]))
        if layout == "packed":
            br[h], bi[0] = yi[0], 0
        bi[0] = bi[h] = 0
        full_r = br + [br[n - k] for k in range(h + 1, n)]
        full_i = bi + [-bi[n - k] for k in range(h + 1, n)]
        want_r, want_i, saturated = ideal(full_r, full_i, divisor, w, True)
        want = (want_r, None)
        files = ("x.dat", "y.dat")
        write_words(os.path.join(work, "x.dat"), yr, win, "dec", False)
        write_words(os.path.join(work, "y.dat"), yi, win, "dec", True)
    else:
        xr = xr or [rng.randint(-amp, amp - 1) for _ in range(n)]
        want_r, want_i, _ = ideal(xr, [0] * n, divisor, w, False)
        lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
        counted = n if layout == "full" else h + 1
        full = ideal(xr[:], [0] * n, divisor, 64, False)  # unsaturated, to count
        saturated = sum(not lo <= v <= hi for v in full[0][:counted] + full[1][:counted])
        if layout == "packed":
            want_i[0] = want_r[h]
        want = (want_r[:words], want_i[:words])
        files = ("x.dat",)
        write_words(os.path.join(work, "x.dat"), xr, win, "dec", False)
    for f in ("ref_real.dat", "ref_imag.dat"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))
    args = ["--real", "--input=x.dat", "--input-format=dec", "--input-width=%d" % win,
            "--width=%d" % w, "--shift=" + shift, "--format=dec"] + \
        (["--imag=y.dat", "--inverse", "--inverse-bins=" + layout] if inverse
         else ["--bins=" + layout])
    status, err = run(args, work)
    name = "real %d: %s" % (i, " ".join(args))
    note = "fftref: %d word%s saturated to %d bits\n" % (
        saturated, "" if saturated == 1 else "s", w) if saturated else ""
    check(name, status == 0 and err == note, "status %d: %r, not %r" % (status, err, note))
    got_r = read_words(os.path.join(work, "ref_real.dat"), w, "dec")
    check(name, got_r == want[0], "words differ: %s / %s" % (got_r[:8], want[0][:8]))
    if inverse:
        check(name, not os.path.exists(os.path.join(work, "ref_imag.dat")), "an imaginary part")
    else:
        got_i = read_words(os.path.join(work, "ref_imag.dat"), w, "dec")
        check(name, got_i == want[1], "words differ: %s / %s" % (got_i[:8], want[1][:8]))


def main():
    rng = random.Random(20261223)
    with tempfile.TemporaryDirectory() as work:
        for i in range(CASES):
            fixed_case(rng, i, work)
        # The largest sizes, and the widest registers and twiddles (128-bit
        # products).
        fixed_case(rng, CASES, work, n=2 ** 16)
        fixed_case(rng, CASES + 1, work, n=2 ** 12, w=32, t=32, full=True)
        fixed_case(rng, CASES + 2, work, n=2 ** 10, w=31, t=32, full=True)
        fixed_case(rng, CASES + 3, work, n=16, w=32, t=32, full=True, extreme=True)
        for i in range(CASES // 2):
            ideal_case(rng, i, work)
        # Every output on a half: impulses whose bins are all ties, which
        # the whole transform in double-double settles (a power of two and
        # Bluestein's length).
        for n in (64, 48):
            ideal_case(rng, 100 + n, work, [n // 2] + [0] * (n - 1), [0] * n, "all", 16)
            ideal_case(rng, 200 + n, work, [0, n // 2] + [0] * (n - 2), [0] * n, "all", 16)
        # Near ties, closer than double precision can see: bin 1 of 8 points
        # is (a + b cos(pi / 4)) / 8 for x = (a, b, 0, ...).  With p / q a
        # convergent of cos(pi / 4) = 1 / sqrt 2, q cos(pi / 4) = p + e,
        # |e| < 1 / (2 sqrt 2 q), and a = 4 - p puts the bin at 1/2 + e / 8,
        # within 1e-10 of the half, above and below as the convergents
        # alternate.
        p0, q0, p1, q1 = 0, 1, 1, 1
        near = []
        while q1 < 2 ** 30:
            p0, q0, p1, q1 = p1, q1, p0 + 2 * p1, q0 + 2 * q1
            if q1 > 2 ** 27:
                near.append((p1, q1))
        for k, (p, q) in enumerate(near[-2:]):
            ideal_case(rng, 300 + k, work, [4 - p, q] + [0] * 6, [0] * 8, "all", 32)
        # The real transform, both ways; an impulse whose bins are all
        # halves; at 32 bits, bins whose imaginary parts are -2^31, whose
        # mirror is 2^31.
        for i in range(CASES // 3):
            real_case(rng, i, work, shift=rng.choice(["all", "none"]))
        real_case(rng, 400, work, [16] + [0] * 31, "all", 16, 16, False)
        real_case(rng, 401, work, [-(1 << 31)] * 9, "none", 32, 32, True, 16, "half")
    for f in failures:
        print("FAIL", f)
    print("reference_test: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
