#!/usr/bin/python3
"""Every preset of fftref against its real library, word for word: KISS FFT
and CMSIS-DSP from ../shared/devices (relative to the project's root), built
here with their driver, forward and inverse, on full-scale, small, tone,
impulse, DC and rail-to-rail signals (and, with --full, four more that reach
the corners); the real-input presets the same on real signals, their
inverses on the library's own spectrum of the signal and on spectra of any
words; --show-scale against every row of the tables of the output's format
in CMSIS-DSP's documentation (read from its sources).  (The README's
walk-through of a CMSIS-DSP preset runs, as written, in docs.blocks.README.)

    devices_check.py BUILD_DIR DEVICES_DIR [--full]

By default a sample: the smallest size, an odd power of two and 4096 (8192
for the real-input ones), on full scale and two more of the six signals a
size; and KISS FFT's other sizes, of radix 3, 5 and the generic butterfly
(KISS_SIZES).  --full: every power of two the library takes up to 4096
(8192) and more of KISS FFT's sizes, on all ten.  Where
DEVICES_DIR does not exist (a fresh clone has none), it says that it
skipped and exits 77."""

import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import datapath_check as dc  # noqa: E402
import datapath_model as dm  # noqa: E402
import real_model as rm  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
DEVICES = os.path.abspath(sys.argv[2])
FULL = "--full" in sys.argv[3:]
FFTREF = os.path.join(BUILD, "fftref", "fftref")
SIGNALS = ["random", "small", "tone", "impulse", "dc", "rail"]
# KISS FFT's sizes that are no power of two: mixed radices 2, 3, 4, 5, and
# primes (the generic butterfly) alone and among others.
KISS_SIZES = [12, 60, 480, 1536, 3000, 3840, 1009]
if FULL:
    # 5040: sin = 1/2 at 420 / 5040 and the others, a tie the library's
    # doubles decide.
    KISS_SIZES += [3, 5, 6, 7, 9, 10, 15, 25, 27, 45, 49, 77, 121, 125, 210, 243, 625, 1000,
                   1155, 2187, 4095, 5040, 6859]
if FULL:
    SIGNALS += ["minus-full", "corners", "ctone", "ties"]


def device(driver, name, xr_file, xi_file, inverse, work):
    p = subprocess.run([driver, name] + (["--inverse"] if inverse else []) +
                       [xr_file, xi_file, "dev_real.dat", "dev_imag.dat"], cwd=work,
                       capture_output=True, text=True)
    return p.returncode == 0


def real_presets(driver, rng, work, rows):
    """The real-input presets against their libraries; the failures."""
    failures = 0
    for name, all_sizes in rm.REAL_SIZES.items():
        bits = 32 if name.endswith(("32", "q31")) else 16
        sizes = [n for n in all_sizes if n <= 8192]
        if not FULL:
            odd = [n for n in sizes if (n.bit_length() - 1) % 2]
            sizes = sorted(set(sizes[:1] + odd[1:2] + [8192]))
        # KISS FFT's even sizes whose halves take its other radices.
        if name.startswith("kissfft"):
            sizes += [2 * n for n in KISS_SIZES if 2 * n <= 8192]
        layout = rm.parse(["--preset=" + name, "--inverse"])["split"]["layout"]
        cases = equal = words = differ = 0
        for i, n in enumerate(sizes):
            sig = dc.signals(n, bits, rng)
            names = SIGNALS if FULL else [SIGNALS[0], SIGNALS[1 + 2 * i % 5],
                                          SIGNALS[1 + (2 * i + 1) % 5]]
            for sname in names:
                dc.write_words(os.path.join(work, "xr.dat"), sig[sname][0], bits)
                runs = [("forward", [], ["xr.dat", "-"])]
                if not device(driver, name, "xr.dat", "-", False, work):
                    print("FAIL %s refused %d points" % (name, n))
                    failures += 1
                    continue
                # The inverse of the library's own spectrum, as its layout
                # holds it, and of any words at all.
                own = (dc.read_words(os.path.join(work, "dev_real.dat"), bits),
                        dc.read_words(os.path.join(work, "dev_imag.dat"), bits))
                top = 1 << (bits - 1)
                count = {"half": n // 2 + 1, "full": n, "packed": n // 2}[layout]
                anyw = ([rng.randint(-top, top - 1) for _ in range(count)],
                        [rng.randint(-top, top - 1) for _ in range(count)])
                for kind, (sr, si) in (("own", own), ("any", anyw)):
                    dc.write_words(os.path.join(work, "sr_%s.dat" % kind), sr[:count], bits)
                    dc.write_words(os.path.join(work, "si_%s.dat" % kind), si[:count], bits)
                    runs.append(("inverse of " + kind, ["--inverse"],
                                 ["sr_%s.dat" % kind, "si_%s.dat" % kind]))
                for what, flag, files in runs:
                    cases += 1
                    if not device(driver, name, files[0], files[1], bool(flag), work):
                        print("FAIL %s refused %d points" % (name, n))
                        failures += 1
                        continue
                    p = subprocess.run([FFTREF, "--preset=" + name, "--input=" + files[0]] +
                                       ([] if files[1] == "-" else ["--imag=" + files[1]]) +
                                       flag, cwd=work, capture_output=True, text=True)
                    if p.returncode != 0:
                        print("FAIL fftref --preset=%s at %d: %s" % (name, n, p.stderr))
                        failures += 1
                        continue
                    want = dc.read_words(os.path.join(work, "dev_real.dat"), bits)
                    got = dc.read_words(os.path.join(work, "ref_real.dat"), bits)
                    if not flag:
                        want += dc.read_words(os.path.join(work, "dev_imag.dat"), bits)
                        got += dc.read_words(os.path.join(work, "ref_imag.dat"), bits)
                    nb = sum(a != b for a, b in zip(want, got)) + abs(len(want) - len(got))
                    words += len(want)
                    differ += nb
                    if nb:
                        failures += 1
                        print("FAIL %s %d %s %s: %d words differ" % (name, n, what, sname, nb))
                    else:
                        equal += 1
        rows.append((name, "%d..%d" % (min(sizes), max(sizes)), len(sizes), cases, equal, words,
                     differ))
    return failures


# The CMSIS-DSP sources whose documentation tabulates the output's format
# and the bits to upscale, by preset.
SCALE_SOURCES = {
    "cmsis-rfft-q15": "arm_rfft_q15.c", "cmsis-rfft-q31": "arm_rfft_q31.c",
    "cmsis-cfft-q15": "arm_cfft_q15.c", "cmsis-cfft-q31": "arm_cfft_q31.c",
    "cmsis-cfft-radix4-q15": "arm_cfft_radix4_q15.c",
    "cmsis-cfft-radix4-q31": "arm_cfft_radix4_q31.c",
}


def scale_tables():
    """fftref --show-scale against the tables of the libraries'
    documentation, read from their sources: every row, forward and
    inverse; the count of rows and the failures."""
    rows = failures = 0
    folder = os.path.join(DEVICES, "cmsis-dsp", "Source", "TransformFunctions")
    row = re.compile(r"^\|\s*(\d+)\s*\|\s*([\d.]+)\s*\|\s*([\d.]+)\s*\|\s*(\d+)\s*\|?")
    for name, source in SCALE_SOURCES.items():
        with open(os.path.join(folder, source), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        inverse = False
        for line in lines:
            if "IFFT Size" in line:
                inverse = True
            elif "FFT Size" in line:
                inverse = False
            m = row.match(line.strip())
            if not m:
                continue
            n, fin, fout, up = m.groups()
            rows += 1
            p = subprocess.run([FFTREF, "--preset=" + name, "-n", n, "--show-scale"] +
                               (["--inverse"] if inverse else []), capture_output=True, text=True)
            want = "output %s (input %s)" % (fout, fin)
            ok = p.returncode == 0 and p.stdout.startswith(want) and \
                (", %s bits to upscale" % up) in p.stdout
            if not ok:
                failures += 1
                print("FAIL %s --show-scale at %s%s: %r, not %s and %s bits" %
                      (name, n, " (inverse)" if inverse else "", p.stdout, want, up))
    return rows, failures


def main():
    if not os.path.isdir(DEVICES):
        print("devices_check: skipped: %s does not exist (a fresh clone has no ../shared/devices)"
              % DEVICES)
        return 77
    t0 = time.time()
    rng = random.Random(20260103)
    rows = []
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([os.path.join(DEVICES, "build"), os.path.join(work, "dev")], check=True,
                       stdout=subprocess.DEVNULL)
        driver = os.path.join(work, "dev", "fft-device")
        for name in dm.PRESETS:
            if name == "textbook-radix2":
                continue
            bits = 32 if name.endswith(("32", "q31")) else 16
            sizes = [n for n in dm.SIZES[name] if n <= 4096]
            if not FULL:
                odd = [n for n in sizes if (n.bit_length() - 1) % 2]
                sizes = sorted(set(sizes[:1] + odd[1:2] + [4096]))
            if name.startswith("kissfft"):
                sizes = sorted(set(sizes + KISS_SIZES))
            cases = equal = words = differ = 0
            for i, n in enumerate(sizes):
                sig = dc.signals(n, bits, rng)
                # The sample: full scale, and two more of the six a size in turn.
                names = SIGNALS if FULL else [SIGNALS[0], SIGNALS[1 + 2 * i % 5],
                                              SIGNALS[1 + (2 * i + 1) % 5]]
                for sname in names:
                    xr, xi = sig[sname]
                    dc.write_words(os.path.join(work, "xr.dat"), xr, bits)
                    dc.write_words(os.path.join(work, "xi.dat"), xi, bits)
                    for inverse in (False, True):
                        cases += 1
                        if not device(driver, name, "xr.dat", "xi.dat", inverse, work):
                            print("FAIL %s refused %d points" % (name, n))
                            failures += 1
                            continue
                        p = subprocess.run([FFTREF, "--preset=" + name, "--input=xr.dat",
                                            "--imag=xi.dat"] + (["--inverse"] if inverse else []),
                                           cwd=work, capture_output=True, text=True)
                        if p.returncode != 0:
                            print("FAIL fftref --preset=%s at %d: %s" % (name, n, p.stderr))
                            failures += 1
                            continue
                        want = (dc.read_words(os.path.join(work, "dev_real.dat"), bits),
                                dc.read_words(os.path.join(work, "dev_imag.dat"), bits))
                        got = dc.outputs(work, bits)
                        nb = sum(a != b for a, b in zip(want[0] + want[1], got[0] + got[1]))
                        words += 2 * n
                        differ += nb
                        if nb:
                            failures += 1
                            print("FAIL %s %d %s %s: %d words differ" %
                                  (name, n, "inverse" if inverse else "forward", sname, nb))
                        else:
                            equal += 1
            rows.append((name, "%d..%d" % (sizes[0], sizes[-1]), len(sizes), cases, equal, words,
                         differ))
        failures += real_presets(driver, rng, work, rows)
        print("%-22s %-9s %5s %6s %6s %9s %7s" % ("preset", "sizes", "#N", "cases", "equal",
                                                  "words", "differ"))
        for r in rows:
            print("%-22s %-9s %5d %6d %6d %9d %7d" % r)
        print("%-22s %-9s %5s %6d %6d %9d %7d" % ("total", "", "", sum(r[3] for r in rows),
                                                  sum(r[4] for r in rows), sum(r[5] for r in rows),
                                                  sum(r[6] for r in rows)))
        rows_scale, bad = scale_tables()
        print("the scale of %d rows of the libraries' tables: %d differ" % (rows_scale, bad))
        failures += bad
    print("devices_check: %d failures (%.1f s)" % (failures, time.time() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
