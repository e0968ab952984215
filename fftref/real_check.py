#!/usr/bin/python3
"""fftref's real-input transforms against their model written apart in
Python integers (real_model.py, over datapath_model.py's complex part):
the four real presets at sizes their libraries take, forward and inverse,
on signals that reach the corners, and their --show-preset lines; then
random split stages of every option and value (the coefficients exact or
in KISS FFT's double precision), over the textbook datapath and the
complex presets at powers of two and KISS FFT's other sizes, in both
directions, with spectra of any words.  Every word and every note.  And
fftcmp --fit --real on fftref's real outputs.

    real_check.py BUILD_DIR [CASES]
"""

import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import datapath_check as dc  # noqa: E402
import real_model as rm  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
CASES = int(sys.argv[2]) if len(sys.argv) > 2 else 40
FFTREF = os.path.join(BUILD, "fftref", "fftref")
failures = []
skipped = []


def show_preset(name):
    """The arguments of fftref --show-preset=NAME's line."""
    line = subprocess.run([FFTREF, "--show-preset=" + name], capture_output=True, text=True,
                          check=True).stdout
    return [a.strip("'") for a in line.split()[1:]]


def compare(name, args, words_re, words_im, bits, work):
    """fftref with args on the words against the model; a preset's
    --show-preset line gives the same words."""
    cfg = rm.parse(args)
    inv = cfg["inverse"]
    dc.write_words(os.path.join(work, "xr.dat"), words_re, bits)
    dc.write_words(os.path.join(work, "xi.dat"), words_im, bits)
    for f in ("ref_real.dat", "ref_imag.dat"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))
    extra = ["--input=xr.dat"] + (["--imag=xi.dat"] if inv else [])
    p = subprocess.run([FFTREF] + args + extra, cwd=work, capture_output=True, text=True)
    try:
        res = rm.run(cfg, words_re, words_im if inv else [0] * len(words_re))
    except rm.dm.OptionError:
        # datapath_model.py takes no such size yet (KISS FFT's other
        # radices): fftref's words against the libraries alone.
        skipped.append(name)
        return
    if p.returncode != 0 or p.stderr != res.notes:
        failures.append("%s: %s: status %d, %r, not %r" % (name, " ".join(args), p.returncode,
                                                           p.stderr, res.notes))
        return
    width = cfg["width"]
    got_re = dc.read_words(os.path.join(work, "ref_real.dat"), width)
    got_im = None if inv else dc.read_words(os.path.join(work, "ref_imag.dat"), width)
    if got_re != res.re or got_im != res.im:
        failures.append("%s: %s: words differ" % (name, " ".join(args)))
    preset = [a[9:] for a in args if a.startswith("--preset=")]
    if preset and preset[0] in rm.REAL_PRESETS:
        line = show_preset(preset[0]) + [a for a in args if not a.startswith("--preset=")]
        p = subprocess.run([FFTREF] + line + extra + ["--output=line"], cwd=work,
                           capture_output=True, text=True)
        same = p.returncode == 0 and dc.read_words(os.path.join(work, "line_real.dat"),
                                                   width) == got_re
        if same and not inv:
            same = dc.read_words(os.path.join(work, "line_imag.dat"), width) == got_im
        if not same:
            failures.append("%s: --show-preset's line: %s: other words" % (name, " ".join(line)))


def spectrum_words(layout, n, bits, rng):
    top = 1 << (bits - 1)
    count = {"half": n // 2 + 1, "full": n, "packed": n // 2}[layout]
    return ([rng.randint(-top, top - 1) for _ in range(count)],
            [rng.randint(-top, top - 1) for _ in range(count)])


def presets(rng, work):
    for name, sizes in rm.REAL_SIZES.items():
        bits = 32 if name.endswith(("32", "q31")) else 16
        for n in [m for m in sizes if m <= 4096][::3] + [sizes[0]]:
            sig = dc.signals(n, bits, rng)
            for sname in ("random", "tone", "impulse", "minus-full"):
                compare(name + " " + sname, ["--preset=" + name], sig[sname][0], [], bits, work)
            layout = rm.parse(["--preset=" + name, "--inverse"])["split"]["layout"]
            wr, wi = spectrum_words(layout, n, bits, rng)
            compare(name + " inverse", ["--preset=" + name, "--inverse"], wr, wi, bits, work)


def random_case(rng, i, work):
    """A split stage of random values (each option one value or two) over a
    complex datapath: the textbook one or a complex preset."""
    base = rng.choice(["textbook", "kissfft-int16", "kissfft-int32", "cmsis-cfft-q15",
                       "cmsis-cfft-q31", "cmsis-cfft-radix2-q15"])
    n = 2 * rng.choice([1, 2, 4, 8, 16, 32, 64, 256]) if base.startswith(("textbook", "kiss")) \
        else rng.choice([32, 64, 128, 512])
    odd = rng.random() < 0.3 and not base.startswith("cmsis")
    if odd:
        n = 2 * rng.choice([3, 5, 6, 12, 15, 30, 7])  # KISS FFT's other radices
    bits = 32 if base.endswith(("32", "q31")) else rng.choice([16, 12, 20])
    if base == "textbook":
        args = ["--model=fixed", "--input-width=%d" % bits, "--width=%d" % bits,
                "--twiddles=computed", "--twiddle-width=%d" % rng.choice([12, 16, 18]),
                "--overflow=" + rng.choice(["saturate", "wrap"]),
                "--shift=" + rng.choice(["all", "none"])] + ["--radices=kissfft"] * odd
        if rng.random() < 0.3:
            args.append("--adder-width=%d" % (bits + 1))
    else:
        args = ["--preset=" + base]
        bits = 32 if base.endswith(("32", "q31")) else 16
    args.append("--real")

    def pick(values, name):
        v = rng.choice(values)
        if rng.random() < 0.4:
            v += "," + rng.choice(values)
        args.append("--%s=%s" % (name, v))

    rules = ["floor", "half-up", "even"]
    if rng.random() < 0.7:
        pick(["butterfly", "direct"], "split")
    if rng.random() < 0.3 and not any(a.startswith("--split=") and "direct" in a for a in args):
        args.append("--split-twiddles=double")
    if rng.random() < 0.5:
        pick(["sum", "formula"], "split-dc")
    if rng.random() < 0.5:
        pick([str(rng.randint(2, 32)) for _ in range(3)], "split-twiddle-width")
    if rng.random() < 0.4:
        pick(["max", "full", "half"], "split-twiddle-scale")
    if rng.random() < 0.5:
        pick(["floor", "half-up", "half-away", "even"], "split-twiddle-round")
    if rng.random() < 0.2:
        pick(["1/20", "-1/3", "0.25"], "split-twiddle-bias")
    if rng.random() < 0.5:
        pick(["0", "1", "2:" + rng.choice(rules), "-1"], "split-input-shift")
    if rng.random() < 0.4:
        pick(["shift", "multiply"], "split-input-scale")
        if any(a.startswith("--split-input-shift=") and "-1" in a for a in args):
            args = [a for a in args if not a.startswith("--split-input-shift=")]
    if rng.random() < 0.6:
        pick(["0", "1", "1/0", "0/1:floor", "2/1:even", "-1/0"], "split-output-shift")
    if rng.random() < 0.5:
        pick(["sum", "each", "each-term"], "split-products")
    if rng.random() < 0.3:
        pick([str(rng.randint(10, 34)) for _ in range(3)], "split-product-shift")
    if rng.random() < 0.4:
        pick(rules, "split-round")
    if rng.random() < 0.3:
        pick(rules, "split-round-products")
    inverse = rng.random() < 0.5
    if inverse:
        args.append("--inverse")
        if rng.random() < 0.5:
            args.append("--inverse-bins=" + rng.choice(["half", "full", "packed"]))
        if rng.random() < 0.5:
            args.append("--real-final-shift=%d" % rng.choice([-2, -1, 1]))
        if rng.random() < 0.5:
            args.append("--real-final-overflow=" + rng.choice(["saturate", "wrap"]))
    if rng.random() < 0.5:
        args.append("--bins=" + rng.choice(["half", "full", "packed"]))
    if inverse:
        layout = rm.parse(args)["split"]["layout"]
        wr, wi = spectrum_words(layout, n, bits, rng)
    else:
        wr = dc.signals(n, bits, rng)[rng.choice(["random", "tone", "rail", "minus-full",
                                                   "ties"])][0]
        wi = []
    compare("case %d" % i, args, wr, wi, bits, work)


FFTCMP = os.path.join(BUILD, "fftcmp", "fftcmp")


def fits(rng, work):
    """fftcmp --fit --real on fftref's real outputs: each real preset's found
    word for word (status 0) and named first; the textbook datapath's split
    of a floor found by its options; one word changed, status 1."""
    cases = [["--preset=kissfft-real-int16"], ["--preset=kissfft-real-int32"],
             ["--preset=cmsis-rfft-q15"], ["--preset=cmsis-rfft-q31"],
             ["--model=fixed", "--twiddles=computed", "--split-round=floor"]]
    for args in cases:
        bits = 32 if any(a.endswith(("32", "q31")) for a in args) else 16
        n = 256
        sig = dc.signals(n, bits, rng)["tone"][0]
        dc.write_words(os.path.join(work, "x.dat"), sig, bits)
        subprocess.run([FFTREF] + args + ["--real", "--input=x.dat", "--output=fit"], cwd=work,
                       check=True, capture_output=True)
        fit = ["--fit=x.dat", "--real", "--input-width=%d" % bits, "--width=%d" % bits,
               "fit_real.dat", "fit_imag.dat"]
        p = subprocess.run([FFTCMP] + fit, cwd=work, capture_output=True, text=True)
        nearest = [line for line in p.stdout.splitlines() if line.startswith("nearest")]
        want = args[0][9:] if args[0].startswith("--preset=") else "--split-round=floor"
        if p.returncode != 0 or not nearest or " 0 of " not in nearest[0] or \
                want not in nearest[0]:
            failures.append("fftcmp --fit --real on %s: status %d, %s" %
                            (" ".join(args), p.returncode, nearest[:1]))
        words = dc.read_words(os.path.join(work, "fit_real.dat"), bits)
        words[3] += 1
        dc.write_words(os.path.join(work, "fit_real.dat"), words, bits)
        p = subprocess.run([FFTCMP] + fit, cwd=work, capture_output=True, text=True)
        if p.returncode != 1 or "     1 of " not in p.stdout:
            failures.append("fftcmp --fit --real on %s, a word changed: status %d" %
                            (" ".join(args), p.returncode))


def main():
    rng = random.Random(20270104)
    with tempfile.TemporaryDirectory() as work:
        presets(rng, work)
        fits(rng, work)
        for i in range(CASES):
            random_case(rng, i, work)
    for f in failures:
        print("FAIL", f)
    print("real_check: %d failures (%d cases of sizes the complex model does not take)"
          % (len(failures), len(skipped)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
