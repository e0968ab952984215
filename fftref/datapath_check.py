#!/usr/bin/python3
"""fftref's fixed model against its datapath written apart in Python
integers (datapath_model.py): every preset (its --show-preset line, the
words that line gives, its words at sizes the library takes, forward and
inverse, on signals that reach its corners, and its refusals), random
datapaths of the generic options (computed twiddles and twiddle files of
every layout, every list form, every rounding and shift terms of their
own rules), random datapaths of the constructs beyond them (radices 3,
5, 8 and generic ones among 2 and 4, the operands' own shifts, the fused
sum's constant, the prescale, scaling by the data with its exponent, the
inverse's four ways, tables of another length), a pipelined
decimation-in-frequency HDL core described by generic options alone
(growing widths, convergent rounding of fused products, per-stage packed
twiddle files with // comment lines) against a direct model of its
description, its tables as coefgen --per-stage writes them, and
--stages.

    datapath_check.py BUILD_DIR [CASES [SEED]]

With CASES above 100, every preset at five sizes on every signal too.

Runs fftref in a scratch folder for each case and compares every word, the
notes on standard error and the exit status; prints a line a failure and
the count."""

import math
import shlex
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import datapath_model as dm  # noqa: E402

FFTREF = os.path.join(os.path.abspath(sys.argv[1]), "fftref", "fftref")
COEFGEN = os.path.join(os.path.abspath(sys.argv[1]), "coefgen", "coefgen")
failures = []
counts = {}


def check(kind, name, cond, detail=""):
    counts[kind] = counts.get(kind, 0) + 1
    if not cond:
        failures.append("%s %s%s" % (kind, name, ": " + detail if detail else ""))


def word_text(v, bits, fmt):
    u = v & ((1 << bits) - 1)
    if fmt == "hex":
        return "%0*X" % ((bits + 3) // 4, u)
    if fmt == "bin":
        return format(u, "0%db" % bits)
    return str(dm.sext(v, bits))


def write_words(path, words, bits, fmt="hex", eol="\r\n", head=""):
    with open(path, "w", newline="") as f:
        f.write(head + "".join(word_text(w, bits, fmt) + eol for w in words))


def read_words(path, bits, fmt="hex"):
    return dm._read_words(path, bits, fmt)


def fftref(args, work):
    p = subprocess.run([FFTREF] + args, cwd=work, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def clean(work):
    for f in os.listdir(work):
        path = os.path.join(work, f)
        if os.path.isdir(path):
            for g in os.listdir(path):
                os.remove(os.path.join(path, g))
            os.rmdir(path)
        else:
            os.remove(path)


def outputs(work, bits, interlaced=False):
    if interlaced:
        w = read_words(os.path.join(work, "refs.dat"), bits)
        return w[0::2], w[1::2]
    return (read_words(os.path.join(work, "ref_real.dat"), bits),
            read_words(os.path.join(work, "ref_imag.dat"), bits))


def signals(n, bits, rng):
    """The signals that reach a datapath's corners: full scale, small,
    a tone, an impulse, DC, rail to rail, the negative rail, a rotating
    complex square wave at the rails, a clipped complex tone of magnitude
    sqrt 2 of full scale, and values next to the ties of the halvings."""
    A = 1 << (bits - 1)
    tone_f = n / 8 + 0.3
    return {
        "random": ([rng.randint(-A, A - 1) for _ in range(n)],
                   [rng.randint(-A, A - 1) for _ in range(n)]),
        "small": ([rng.randint(-3, 3) for _ in range(n)], [rng.randint(-3, 3) for _ in range(n)]),
        "tone": ([int(round(0.9 * (A - 1) * math.cos(2 * math.pi * tone_f * k / n)))
                  for k in range(n)], [0] * n),
        "impulse": ([0, A - 1] + [0] * (n - 2), [0] * n),
        "dc": ([A - 1] * n, [A - 1] * n),
        "rail": ([-A if k % 2 == 0 else A - 1 for k in range(n)], [0] * n),
        "minus-full": ([-A] * n, [-A] * n),
        "corners": ([A - 1 if math.cos(2 * math.pi * 3 * k / n) >= 0 else -A for k in range(n)],
                    [A - 1 if math.sin(2 * math.pi * 3 * k / n) >= 0 else -A for k in range(n)]),
        "ctone": ([max(-A, min(A - 1, round(A * math.sqrt(2) * math.cos(
            2 * math.pi * (n // 4 - 1) * k / n + math.pi / 4)))) for k in range(n)],
            [max(-A, min(A - 1, round(A * math.sqrt(2) * math.sin(
                2 * math.pi * (n // 4 - 1) * k / n + math.pi / 4)))) for k in range(n)]),
        "ties": ([rng.choice((-1, 1)) * ((A >> 1) + rng.randint(-1, 1)) for _ in range(n)],
                 [rng.choice((-1, 1)) * ((A >> 1) + rng.randint(-1, 1)) for _ in range(n)]),
    }


def compare(kind, name, args, cfg, xr, xi, work, stages=False, files_dir=None):
    """fftref with args on (xr, xi) against the model of cfg, in work: the
    status, the notes, the words (and with stages every stage's file)."""
    write_words(os.path.join(work, "xr.dat"), xr, cfg["input-width"])
    write_words(os.path.join(work, "xi.dat"), xi, cfg["input-width"])
    for f in ("ref_real.dat", "ref_imag.dat", "refs.dat"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))
    sdir = os.path.join(work, "stages")
    extra = []
    if stages:
        os.makedirs(sdir, exist_ok=True)
        for f in os.listdir(sdir):
            os.remove(os.path.join(sdir, f))
        extra = ["--stages=stages"]
    status, _, err = fftref(args + ["--input=xr.dat", "--imag=xi.dat"] + extra, work)
    try:
        res = dm.run(cfg, xr, xi, files_dir or work)
    except dm.OptionError as e:
        check(kind, name, status == 1 and not os.path.exists(os.path.join(work, "ref_real.dat")),
              "the model refuses (%s); fftref: status %d, %s" % (e, status, err))
        return None
    if res.re is None:
        check(kind, name, status == 1 and err == dm.notes(cfg, res), "status %d: %r != %r" %
              (status, err, dm.notes(cfg, res)))
        return res
    check(kind, name, status == 0 and err == dm.notes(cfg, res),
          "status %d: %r != %r" % (status, err, dm.notes(cfg, res)))
    if status != 0:
        return res
    got = outputs(work, res.widths[-1], cfg["interlaced"])
    check(kind, name, got == (res.re, res.im), "words differ")
    if res.scaled:
        path = os.path.join(work, "ref_exponent.dat")
        text = open(path).read() if os.path.exists(path) else ""
        check(kind, name + " exponent", text.strip() == str(res.exponent),
              "%r, not %d" % (text, res.exponent))
    if stages:
        for s, (mr, mi) in enumerate(res.stages):
            w = res.widths[s]
            if cfg["interlaced"]:
                both = read_words(os.path.join(sdir, "stage%d.dat" % s), w)
                sr, si = both[0::2], both[1::2]
            else:
                sr = read_words(os.path.join(sdir, "stage%d_real.dat" % s), w)
                si = read_words(os.path.join(sdir, "stage%d_imag.dat" % s), w)
            check(kind, name + " stage %d" % s, (sr, si) == (mr, mi), "stage words differ")
    return res


# ---------------------------------------------------------------------------
# Presets.
# ---------------------------------------------------------------------------

def cfg_files(name):
    return dm.parse(["--preset=" + name])["twiddles"] == "files"


def check_presets(work, rng, sizes_per_preset, quick):
    for name, opts in dm.PRESETS.items():
        status, out, _ = fftref(["--show-preset=" + name], work)
        line = shlex.split(out)
        want = ["fftref", "--model=fixed"] + opts
        check("preset-line", name, status == 0 and line[:2] == want[:2] and
              sorted(line) == sorted(want), "%r != %r" % (out, " ".join(want)))
        bits = int([o for o in opts if o.startswith("--width=")][0].split("=")[1])
        sizes = [n for n in dm.SIZES[name] if n <= 1024]
        pick = sorted(set([sizes[0], sizes[1], sizes[-1]] + rng.sample(sizes, min(2, len(sizes)))))
        for n in pick[:sizes_per_preset]:
            sig = signals(n, bits, rng)
            if cfg_files(name):
                write_twiddle_files(dm.parse(["--preset=" + name]), n, work, rng)
            names = ["random", rng.choice(list(sig))] if quick else list(sig)
            for inverse in (False, True):
                for sname in names:
                    xr, xi = sig[sname]
                    args = ["--preset=" + name] + (["--inverse"] if inverse else [])
                    cfg = dm.parse(args)
                    compare("preset", "%s %d %s %s" % (name, n, "inverse" if inverse else
                                                       "forward", sname), args, cfg, xr, xi, work,
                            stages=sname == "random" and not inverse and n <= 64)
            # The line of --show-preset gives the same words; an option given
            # beside the preset overrides its value.
            xr, xi = sig["random"]
            compare("preset-line", "%s %d" % (name, n), line[1:], dm.parse(line[1:]), xr, xi, work)
            over = ["--preset=" + name, rng.choice(["--round=half-up", "--overflow=saturate",
                                                    "--output-order=bitrev", "--products=fused",
                                                    "--round-products=even", "--shift=none"])]
            compare("preset-override", " ".join(over), over, dm.parse(over), xr, xi, work)
        # A size the library does not take is refused, with its reason.
        bad = [n for n in (8, 32, 8192) if n not in dm.SIZES[name]]
        if bad:
            n = bad[0]
            write_words(os.path.join(work, "xr.dat"), [1] * n, bits)
            status, _, err = fftref(["--preset=" + name, "--input=xr.dat"], work)
            check("preset-refusal", "%s %d" % (name, n),
                  status == 1 and err.startswith("fftref: xr.dat: %d words: " % n) and
                  "%d" % dm.SIZES[name][0] in err, "status %d: %s" % (status, err))
            status, _, err2 = fftref(["--preset=" + name, "-n", str(n), "--input=xr.dat"], work)
            check("preset-refusal", "%s -n %d" % (name, n),
                  status == 1 and err2.endswith(" points, not %d\n" % n), err2)


# ---------------------------------------------------------------------------
# Random datapaths of the generic options.
# ---------------------------------------------------------------------------

def random_list(rng, make, stages_hint):
    """A LIST of values from make(): one value, a list with a starred term,
    a bracketed radix-2 term, or one value a stage."""
    form = rng.randint(0, 3)
    if form == 0:
        return make()
    if form == 1:
        return "%s,%s*,%s" % (make(), make(), make()) if stages_hint >= 2 else make() + "*"
    if form == 2:
        return "[%s],%s*" % (make(), make())
    return ",".join(make() for _ in range(stages_hint))


def write_twiddle_files(cfg, n, work, rng):
    """Twiddle files for the model's plan: per-stage or one table, in the
    layout, format and words asked for, with comment lines; computed by a
    convention or any words at all."""
    stages, _ = dm.plan(cfg, n)
    lay, fmt = cfg["twiddle-layout"], cfg["twiddle-format"]
    eol = rng.choice(["\r\n", "\n"])
    head = "// twiddles for %d points%s" % (n, eol)
    any_words = rng.random() < 0.3

    def values(bits, pairs):
        if any_words:
            return [(rng.randint(-(1 << (bits - 1)), (1 << (bits - 1)) - 1),
                     rng.randint(-(1 << (bits - 1)), (1 << (bits - 1)) - 1)) for _ in pairs]
        sc = dm.twiddle_scale(cfg["twiddle-scale"], bits)
        return [(dm.quantise(sc, k, m, "cos", "half-away", bits),
                 dm.quantise(sc, k, m, "sin", "half-away", bits, negate=True)) for k, m in pairs]

    def write(base, bits, vals):
        word = cfg["word"] if cfg["word"] is not None else max(24, bits)
        name = ("twids" if base == "twid" else base) + ".dat"
        if lay == "packed":
            words = [((c & ((1 << bits) - 1)) << bits) | (t & ((1 << bits) - 1)) for c, t in vals]
            write_words(os.path.join(work, name), words, 2 * bits, fmt, eol, head)
        elif lay == "interlaced":
            write_words(os.path.join(work, name), [v << (word - bits) for p in vals for v in p],
                        word, fmt, eol, head)
        else:
            write_words(os.path.join(work, base + "_real.dat"),
                        [c << (word - bits) for c, _ in vals], word, fmt, eol, head)
            write_words(os.path.join(work, base + "_imag.dat"),
                        [t << (word - bits) for _, t in vals], word, fmt, eol, head)

    if cfg["twiddle-tables"] == "one":
        L = cfg["twiddle-length"] or n
        count = dm.table_size(L, [s["radix"] for s in stages])
        bits = stages[0]["twiddle-width"]
        write("twid", bits, values(bits, [(k, L) for k in range(count)]))
    else:
        for i, s in enumerate(stages):
            if not s["multiplier"]:
                continue
            r, h = s["radix"], s["span"] // s["radix"]
            pairs = [(q * j, s["span"]) for j in range(h) for q in range(1, r)]
            write("twid_stage%d" % (i + 1), s["twiddle-width"], values(s["twiddle-width"], pairs))


def rounding(rng):
    """One of the roundings: a rule, or add:C with a constant
    near a half or none at all."""
    if rng.random() < 0.15:
        return "add:" + rng.choice(["0", "1", "0x7FFF", "0x3FFF", "3", "0x8000", "0x10000"])
    return rng.choice(dm.ROUNDINGS)


def ruled(rng, term):
    """A shift term, with a rule of its own now and then."""
    return term + ":" + rounding(rng) if rng.random() < 0.3 else term


def generic_case(rng, i, work):
    n = 2 ** rng.randint(1, 8)
    log = n.bit_length() - 1
    win = rng.randint(4, 24)
    w = rng.randint(win, min(32, win + 8))
    radix = rng.choice(["2", "4"])
    opts = ["--model=fixed", "--input-width=%d" % win, "--width=%d" % w, "--radix=" + radix,
            "--decimation=" + rng.choice(["time", "frequency"])]
    hint = log if radix == "2" else (log + 1) // 2
    pick = lambda name, values: opts.append("--%s=%s" % (name, rng.choice(values)))
    if radix == "4":
        pick("radix2-stage", ["first", "last"])
        pick("memory-order", ["digitrev", "bitrev"])
    if rng.random() < 0.3:
        pick("output-order", ["natural", "bitrev", "digitrev"])
    if rng.random() < 0.3:
        opts.append("--stage-widths=" + random_list(rng, lambda: str(rng.randint(w, 32)), hint))
    if rng.random() < 0.2:
        opts.append("--adder-width=%d" % rng.randint(w, 32))
    tw = rng.randint(2, 24)
    computed = rng.random() < 0.6
    opts.append("--twiddle-width=" + (random_list(rng, lambda: str(rng.randint(2, 24)), hint)
                                      if not computed and rng.random() < 0.2 else str(tw)))
    pick("twiddle-scale", ["max", "full", "half"])
    if computed:
        opts.append("--twiddles=computed")
        pick("twiddle-round", list(dm.ROUNDINGS))
        pick("twiddle-sine", ["minus", "plus"])
        if rng.random() < 0.3:
            opts.append("--twiddle-bias=%s" % rng.choice(["1/20", "-1/3", "0.25"]))
    else:
        tables = rng.choice(["one", "per-stage"])
        opts.append("--twiddle-tables=" + tables)
        lay = rng.choice(["separate", "interlaced", "packed"])
        opts.append("--twiddle-layout=" + lay)
        pick("twiddle-format", ["hex", "bin", "dec"])
        if lay != "packed" and rng.random() < 0.3:
            opts.append("--word=%d" % rng.randint(24, 32))
        if tables == "one":
            opts = [o for o in opts if not o.startswith("--twiddle-width=")] + \
                ["--twiddle-width=%d" % tw]
    if rng.random() < 0.5:
        opts.append("--trivial-twiddles=" + random_list(
            rng, lambda: rng.choice(["multiply", "exact"]), hint))
    if rng.random() < 0.4:
        opts.append("--input-shift=" + random_list(
            rng, lambda: ruled(rng, str(rng.randint(0, 2))), hint))
        if rng.random() < 0.4:
            opts.append("--input-scale=" + random_list(
                rng, lambda: rng.choice(["shift", "multiply"]), hint))
    products = random_list(rng, lambda: rng.choice(["sum", "each", "each-term", "fused"]), hint) \
        if rng.random() < 0.6 else "sum"
    opts.append("--products=" + products)
    fused_dit = "fused" in products and "--decimation=time" in opts
    if radix == "4" and rng.random() < 0.4 and not fused_dit:
        opts.append("--level-shift=" + random_list(
            rng, lambda: ruled(rng, "%d/%d" % (rng.randint(0, 1), rng.randint(0, 1))), hint))
    if rng.random() < 0.7:
        opts.append("--output-shift=" + random_list(
            rng, lambda: ruled(rng, rng.choice(["0", "1", "2", "1/0", "0/1", "-1"])), hint))
    else:
        pick("shift", ["all", "none"] + ["".join(str(rng.randint(0, 3)) for _ in range(log))] *
             (radix == "2"))
    if rng.random() < 0.2:
        opts.append("--final-shift=" + rng.choice(["1", "-1", "[-1]", "[1],0", "1:ceiling",
                                                   "[1:zero],0"]))
    if rng.random() < 0.3:
        opts.append("--product-shift=" + random_list(
            rng, lambda: ruled(rng, str(rng.randint(0, tw))), hint))
    opts.append("--round=" + random_list(rng, lambda: rounding(rng), hint))
    if rng.random() < 0.5:
        opts.append("--round-products=" + random_list(rng, lambda: rounding(rng), hint))
    pick("overflow", ["saturate", "wrap", "error"])
    pick("overflow-inner", ["none", "saturate", "wrap"])
    if rng.random() < 0.4:
        opts.append("--inverse")
    if rng.random() < 0.2:
        opts.append("-i")
    try:
        cfg = dm.parse(opts)
        if not computed:
            write_twiddle_files(cfg, n, work, rng)
    except dm.OptionError:
        cfg = dm.parse(opts)
    sig = signals(n, win, rng)
    sname = rng.choice(list(sig))
    xr, xi = sig[sname]
    compare("generic", "%d: %s (%s)" % (i, " ".join(opts), sname), opts, cfg, xr, xi, work,
            stages=rng.random() < 0.3)


def construct_case(rng, i, work):
    """A random datapath of the constructs beyond radix 2 and 4 and output
    shifts: any radices (2, 3, 4, 5, 8 and generic ones, in time; 2, 4
    and 8 also in frequency), the operands' own shifts, the fused sum's
    constant, a prescale, scaling by the data, the inverse's four ways,
    twiddles from a table of another length, every rounding."""
    mixed = rng.random() < 0.5
    if mixed:
        rads = [rng.choice([2, 3, 3, 4, 5, 5, 6, 7, 8]) for _ in range(rng.randint(1, 4))]
        while math.prod(rads) > 3000:
            rads.pop()
        listed, dif = ",".join(map(str, rads)), False
    else:
        listed = rng.choice(["8,4*", "4,2,4*", "2,8*", "8*", "8,2*", "4,8", "2,4*,8", "8,8,2"])
        rads = [int(r) for r in listed.split(",")] if "*" not in listed else None
        while rads is None:
            try:
                rads = dm.radices_of(dm.parse(["--radices=" + listed]), 2 ** rng.randint(3, 10))[0]
            except dm.OptionError:
                pass
        listed = ",".join(map(str, rads)) if rng.random() < 0.5 else listed
        dif = rng.random() < 0.4
    n = math.prod(rads)
    odd = any(r not in (2, 4) for r in rads)
    win = rng.randint(8, 20)
    w = rng.randint(win, min(32, win + 6))
    hint = len(rads)
    opts = ["--model=fixed", "--input-width=%d" % win, "--width=%d" % w, "--radices=" + listed,
            "--decimation=" + ("frequency" if dif else "time")]
    tw = rng.randint(8, 20)
    computed = rng.random() < 0.7
    opts.append("--twiddle-width=%d" % tw)
    opts.append("--twiddle-scale=" + rng.choice(["max", "full", "half"]))
    products = rng.choice(["sum", "each", "each-term"] + ["fused"] * (not odd))
    opts.append("--products=" + products)
    if computed:
        opts += ["--twiddles=computed", "--twiddle-round=" + rng.choice(dm.ROUNDINGS),
                 "--twiddle-sine=" + rng.choice(["minus", "plus"])]
        if rng.random() < 0.3:
            opts.append("--twiddle-math=double")
    else:
        opts += ["--twiddle-layout=" + rng.choice(["separate", "interlaced", "packed"])]
    if rng.random() < 0.3:
        opts.append("--twiddle-length=%d" % (n * rng.choice([2, 4])))
    if products == "fused" and not dif and rng.random() < 0.5:
        opts.append("--other-scale=" + str(rng.choice([(1 << (tw - 1)) - 1, 3, 1 << (tw - 2)])))
    if rng.random() < 0.3:
        opts.append("--input-scale=" + rng.choice(["shift", "multiply", "radix"]))
        opts.append("--input-shift=" + random_list(
            rng, lambda: ruled(rng, str(rng.randint(0, 1))), hint))
    # The operands' own shifts, and scaling by the data (its exponent
    # counts the untwiddled operand's).
    if rng.random() < 0.3:
        opts.append("--scaling=" + random_list(rng, lambda: rng.choice(
            ["fixed", "block", "input:%d" % (1 << (w - 2)), "output:%d" % ((1 << (w - 1)) - 1)]),
            hint))
    for name in ("other-shift", "twiddled-shift", "twiddle-shift"):
        if rng.random() < 0.3:
            opts.append("--%s=%s" % (name, random_list(
                rng, lambda: ruled(rng, str(rng.randint(0, 2))), hint)))
    opts.append("--output-shift=" + random_list(
        rng, lambda: ruled(rng, str(rng.randint(0, 3))), hint))
    if rng.random() < 0.3:
        opts.append("--prescale=" + rng.choice(["32767,16,floor", "3,2", "181,8,half-up",
                                                "5,3:zero".replace(":", ",")]))
    if rng.random() < 0.3:
        opts.append("--trivial-twiddles=" + random_list(
            rng, lambda: rng.choice(["multiply", "exact"]), hint))
    opts.append("--round=" + random_list(rng, lambda: rounding(rng), hint))
    if rng.random() < 0.4:
        opts.append("--round-products=" + random_list(rng, lambda: rounding(rng), hint))
    inverse = rng.random() < 0.5
    opts.append("--overflow=" + rng.choice(["saturate", "wrap", "error"]))
    opts.append("--overflow-inner=" + rng.choice(["none", "saturate", "wrap"]))
    if inverse:
        opts += ["--inverse", "--inverse-by=" + rng.choice(["twiddles", "table", "swap",
                                                             "conjugate"])]
    cfg = dm.parse(opts)
    if not computed:
        write_twiddle_files(cfg, n, work, rng)
    sig = signals(n, win, rng)
    sname = rng.choice(list(sig))
    xr, xi = sig[sname]
    compare("construct", "%d: %s (%s)" % (i, " ".join(opts), sname), opts, cfg, xr, xi, work)


# ---------------------------------------------------------------------------
# A pipelined radix-2 DIF HDL core.
# ---------------------------------------------------------------------------

def hdl_files(n, width, work):
    """The per-stage twiddle files a core generator writes: stage s (with a
    multiplier) holds W_m^j, j < m/2, as packed words of 2C bits (real in
    the upper C bits), C = the stage's input width + 4, at scale 2^(C-2),
    rounded to nearest; // comment lines at the top and between entries."""
    cfg = dm.parse(dm.hdl_core(n, width))
    stages, _ = dm.plan(cfg, n)
    for i, s in enumerate(stages):
        if not s["multiplier"]:
            continue
        C = s["twiddle-width"]
        lines = ["// stage %d of a %d-point radix-2 DIF core: %d twiddles" %
                 (i + 1, n, s["span"] // 2), "// {re[%d:0], im[%d:0]}, scale 2^%d" %
                 (C - 1, C - 1, C - 2)]
        for j in range(s["span"] // 2):
            c = dm.quantise(1 << (C - 2), j, s["span"], "cos", "half-away", C)
            t = dm.quantise(1 << (C - 2), j, s["span"], "sin", "half-away", C, negate=True)
            lines.append("%0*x" % ((2 * C + 3) // 4, ((c & ((1 << C) - 1)) << C) |
                                   (t & ((1 << C) - 1))))
            if j % 64 == 63:
                lines.append("// %d" % (j + 1))
        with open(os.path.join(work, "twid_stage%d.dat" % (i + 1)), "w") as f:
            f.write("\n".join(lines) + "\n")
    return cfg


def hdl_direct(xr, xi, width, inverse=False):
    """The core's description itself, in fractions: natural input; stage s
    forms a + b and (a - b) W and rounds each once, halves to even, from
    the exact value to w_s = width + floor(s/2) + 1 bits, saturating; W from
    2^(C-2) cos and -2^(C-2) sin rounded to nearest, C = input width + 4;
    the last two stages' 1 and -j exact; bit-reversed result reordered."""
    n = len(xr)
    S = n.bit_length() - 1
    re, im = list(xr), list(xi)
    win = width

    def rnd_even(f, w):
        q = f.numerator // f.denominator
        r = f - q
        if r > Fraction(1, 2) or (r == Fraction(1, 2) and q % 2):
            q += 1
        return min(max(q, -(1 << (w - 1))), (1 << (w - 1)) - 1)

    for s in range(1, S + 1):
        wout = width + s // 2 + 1
        drop = win + 1 - wout
        m = n >> (s - 1)
        h = m // 2
        C = win + 4
        for g in range(0, n, m):
            for j in range(h):
                a, b = g + j, g + j + h
                sr, si = re[a] + re[b], im[a] + im[b]
                dr, di = re[a] - re[b], im[a] - im[b]
                if s > S - 2:
                    wr, wi = (Fraction(1), Fraction(0)) if j == 0 else (Fraction(0), Fraction(-1))
                else:
                    wr = Fraction(dm.quantise(1 << (C - 2), j, m, "cos", "half-away", C),
                                  1 << (C - 2))
                    wi = Fraction(dm.quantise(1 << (C - 2), j, m, "sin", "half-away", C,
                                              negate=True), 1 << (C - 2))
                if inverse:
                    wi = -wi
                den = Fraction(1, 1 << drop)
                re[a], im[a] = rnd_even(sr * den, wout), rnd_even(si * den, wout)
                re[b] = rnd_even((dr * wr - di * wi) * den, wout)
                im[b] = rnd_even((dr * wi + di * wr) * den, wout)
        win = wout
    rev = [int(format(k, "0%db" % S)[::-1], 2) for k in range(n)]
    return [re[rev[k]] for k in range(n)], [im[rev[k]] for k in range(n)]


def coefgen_tables(n, cfg, work):
    """coefgen's per-stage tables for the core's description, in a folder
    of work, against the ones hdl_files wrote: every stage's twiddles."""
    stages, _ = dm.plan(cfg, n)
    folder = os.path.join(work, "coefgen")
    os.makedirs(folder)
    widths = ",".join(str(s["twiddle-width"]) for s in stages)
    p = subprocess.run([COEFGEN, "-n", str(n), "--exact", "--per-stage", "--decimation=frequency",
                        "--width=" + widths, "--scale=half", "--packed"], cwd=folder,
                       capture_output=True, text=True)
    check("hdl-coefgen", "%d status" % n, p.returncode == 0 and p.stdout + p.stderr == "",
          p.stderr)
    for i, s in enumerate(stages):
        if s["multiplier"] and p.returncode == 0:
            count = s["span"] // 2
            base = "twid_stage%d" % (i + 1)
            check("hdl-coefgen", "%d stage %d" % (n, i + 1),
                  dm._read_pairs(cfg, base, s["twiddle-width"], count, folder) ==
                  dm._read_pairs(cfg, base, s["twiddle-width"], count, work))


def check_hdl(work, rng, sizes):
    for n in sizes:
        clean(work)
        cfg = hdl_files(n, 16, work)
        coefgen_tables(n, cfg, work)
        opts = ["--model=fixed"] + dm.hdl_core(n, 16)
        sig = signals(n, 16, rng)
        sig["random-real"] = ([rng.randint(-(1 << 15), (1 << 15) - 1) for _ in range(n)], [0] * n)
        for sname in ("random-real", "tone", "ctone"):
            for inverse in (False, True):
                xr, xi = sig[sname]
                args = opts + (["--inverse"] if inverse else [])
                res = compare("hdl", "%d %s %s" % (n, sname, inverse), args, dm.parse(args), xr,
                              xi, work, stages=sname == "tone" and not inverse)
                if res is not None and res.re is not None:
                    check("hdl-direct", "%d %s %s" % (n, sname, inverse),
                          (res.re, res.im) == hdl_direct(xr, xi, 16, inverse))


def main():
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20260102)
    with tempfile.TemporaryDirectory() as work:
        check_presets(work, rng, 2 if cases <= 100 else 5, cases <= 100)
        clean(work)
        for i in range(cases):
            clean(work)
            generic_case(rng, i, work)
        for i in range(cases):
            clean(work)
            construct_case(rng, i, work)
        check_hdl(work, rng, (64, 256))
    for f in failures:
        print("FAIL", f)
    print("datapath_check: %s; %d failures" %
          (", ".join("%s %d" % kv for kv in sorted(counts.items())), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
