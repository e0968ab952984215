#!/usr/bin/python3
"""The fixed-point FFTs of this folder, each one construct written as a
device's author would write it in C, against the fftref command line
written at its top and against the datapath model in Python integers
(../datapath_model.py): every word equal at its three sizes, on four
signals made by sampgen (a tone, noise, an impulse, a tone near full
scale), forward and inverse; and, where the scaling is decided by the
data, the block exponent the C function returns equal to the model's and
to the one fftref writes in ref_exponent.dat.

    constructs_check.py BUILD_DIR [--model-only | --pending] [NAME...]

builds each FFT with gcc (the shared main.c reads and writes the words),
runs it, the model and fftref (with --model-only, the model alone) in a
scratch folder, and prints a line for each case that differs (the command
line, size, signal, direction and the first word that differs), a table
of counts and the total.  With --pending, an FFT whose line fftref does
not take yet (an option it does not know) is checked against the model
alone and listed as pending."""

import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import datapath_model as dm  # noqa: E402


def program(build, name):
    return os.path.join(os.path.abspath(build), name, name)


def constructs(names):
    """Each FFT of the folder, as (name, its file, its fftref options, its
    sizes, the program that writes the files it reads or None), a variant
    a row."""
    out = []
    for f in sorted(os.listdir(HERE)):
        if not f.endswith(".c") or f == "main.c":
            continue
        with open(os.path.join(HERE, f)) as src:
            head = src.read().split("*/", 1)[0]
        field = lambda key: (re.search(r"^ \* %s: (.*)$" % key, head, re.M) or [None, None])[1]
        line, sizes = field("fftref"), field("sizes")
        if line is None or sizes is None:
            continue
        base = f[:-2]
        for variant in (field("variants") or "").split() or [None]:
            name = base if variant is None else "%s-%s" % (base, variant)
            if names and name not in names and base not in names:
                continue
            opts = line.replace("@VARIANT@", variant or "").split()
            out.append((name, f, variant, opts, [int(n) for n in sizes.split()], field("files")))
    return out


def build(work, f, variant, name):
    exe = os.path.join(work, name)
    macro = ["-D" + variant.upper().replace("-", "_")] if variant else []
    p = subprocess.run(["gcc", "-std=c99", "-O2", "-Wall", "-Wextra", "-Wpedantic", "-Werror"] +
                       macro + ["-o", exe, os.path.join(HERE, "main.c"), os.path.join(HERE, f),
                                "-lm"], capture_output=True, text=True)
    return exe if p.returncode == 0 else p.stderr


SIGNALS = {
    # name: sampgen's stimuli at n points (the rate n: a frequency in bins)
    "tone": lambda n: ["--tone=%s,-3" % (n / 8 + 0.3)],
    "noise": lambda n: ["--noise=-12", "--seed=5"],
    "impulse": lambda n: ["--impulse=3"],
    "full": lambda n: ["--tone=%s,-0.2" % (-n / 4 + 1.37), "--noise=-30"],
}


def words(path, bits):
    return dm._read_words(path, bits, "hex")


def first_difference(want, got):
    for part, (a, b) in enumerate(zip(want, got)):
        if len(a) != len(b):
            return "%s: %d words, not %d" % (("real", "imag")[part], len(b), len(a))
        for i, (x, y) in enumerate(zip(a, b)):
            if x != y:
                return "first at word %d %s: %d, not %d" % (i, ("real", "imag")[part], y, x)
    return None


def check(job):
    """One FFT at every size, signal and direction: its failures and the
    counts of its cases."""
    name, f, variant, opts, sizes, files, root, model_only, pending = job
    failures, cases, lacks = [], 0, None
    with tempfile.TemporaryDirectory() as work:
        exe = build(work, f, variant, name)
        if not exe.startswith(work):
            return ["%s: gcc: %s" % (name, exe.strip())], 0, None
        if files:
            tool = files.split()
            subprocess.run([program(root, tool[0])] + tool[1:], cwd=work, check=True,
                           capture_output=True)
        for n in sizes:
            for sname, stimuli in SIGNALS.items():
                sig = os.path.join(work, sname)
                os.makedirs(sig, exist_ok=True)
                subprocess.run([program(root, "sampgen"), "--exact", "--complex", "-r", str(n),
                                "-n", str(n), "-C", sig] + stimuli(n), check=True,
                               capture_output=True)
                xr = words(os.path.join(sig, "input_real.dat"), 16)
                xi = words(os.path.join(sig, "input_imag.dat"), 16)
                for inverse in ([], ["--inverse"]):
                    cases += 1
                    case = "%s: fftref %s%s, %d points, %s" % (
                        name, " ".join(opts), " --inverse" if inverse else "", n, sname)
                    args = opts + inverse
                    cfg = dm.parse(args)
                    res = dm.run(cfg, xr, xi, work)
                    bits = res.widths[-1]
                    model = (res.re, res.im)
                    dev = subprocess.run([exe] + inverse + [
                        os.path.join(sig, "input_real.dat"), os.path.join(sig, "input_imag.dat"),
                        "dev_real.dat", "dev_imag.dat", "dev_exponent.dat"], cwd=work,
                        capture_output=True, text=True)
                    if dev.returncode != 0:
                        failures.append("%s: the C FFT fails: %s" % (case, dev.stderr.strip()))
                        continue
                    got = (words(os.path.join(work, "dev_real.dat"), bits),
                           words(os.path.join(work, "dev_imag.dat"), bits))
                    with open(os.path.join(work, "dev_exponent.dat")) as e:
                        exponent = int(e.read())
                    diff = first_difference(got, model)
                    if diff:
                        failures.append("%s: the model differs from the C FFT, %s" % (case, diff))
                    if res.scaled and exponent != res.exponent:
                        failures.append("%s: the model's exponent %d, the C FFT's %d" %
                                        (case, res.exponent, exponent))
                    if model_only or lacks:
                        continue
                    for out in ("ref_real.dat", "ref_imag.dat", "ref_exponent.dat"):
                        if os.path.exists(os.path.join(work, out)):
                            os.remove(os.path.join(work, out))
                    p = subprocess.run([program(root, "fftref")] + args + [
                        "--input=" + os.path.join(sig, "input_real.dat"),
                        "--imag=" + os.path.join(sig, "input_imag.dat")], cwd=work,
                        capture_output=True, text=True)
                    unknown = re.match(r"fftref: unrecognized option '(--[^=']*)", p.stderr)
                    if pending and p.returncode == 2 and unknown:
                        lacks = unknown.group(1)
                        continue
                    if p.returncode != 0:
                        failures.append("%s: fftref exits %d: %s" %
                                        (case, p.returncode, p.stderr.splitlines()[0]))
                        continue
                    diff = first_difference(got, (words(os.path.join(work, "ref_real.dat"), bits),
                                                  words(os.path.join(work, "ref_imag.dat"), bits)))
                    if diff:
                        failures.append("%s: fftref differs from the C FFT, %s" % (case, diff))
                    if res.scaled:
                        path = os.path.join(work, "ref_exponent.dat")
                        with open(path) if os.path.exists(path) else open(os.devnull) as e:
                            text = e.read()
                        if text.strip() != str(exponent):
                            failures.append("%s: fftref's exponent %r, the C FFT's %d" %
                                            (case, text.strip(), exponent))
    return failures, cases, lacks


def main():
    args = sys.argv[1:]
    model_only = "--model-only" in args
    pending = "--pending" in args
    args = [a for a in args if a not in ("--model-only", "--pending")]
    if not args:
        print(__doc__.strip())
        return 2
    root, names = args[0], args[1:]
    t0 = time.time()
    jobs = [c + (root, model_only, pending) for c in constructs(names)]
    with ProcessPoolExecutor(max_workers=min(2, os.cpu_count() or 1)) as pool:
        results = list(pool.map(check, jobs))
    failed = waiting = 0
    print("%-20s %5s %6s  %s" % ("construct", "cases", "failed", "checked against"))
    for job, (failures, cases, lacks) in zip(jobs, results):
        for line in failures:
            print("FAIL", line)
        against = "the model" if model_only else \
            "the model (pending: fftref lacks %s)" % lacks if lacks else "the model and fftref"
        print("%-20s %5d %6d  %s" % (job[0], cases, len(failures), against))
        failed += len(failures)
        waiting += lacks is not None
    print("constructs_check: %d constructs, %d cases, %d failures%s%s (%.1f s)" %
          (len(jobs), sum(c for _, c, _ in results), failed,
           ", the model alone" if model_only else "",
           ", %d pending" % waiting if waiting else "", time.time() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
