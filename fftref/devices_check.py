#!/usr/bin/python3
"""Every preset of fftref against its real library, word for word: KISS FFT
and CMSIS-DSP from ../shared/devices (relative to the project's root), built
here with their driver, forward and inverse, on full-scale, small, tone,
impulse, DC and rail-to-rail signals (and, with --full, four more that reach
the corners); then the README's walk-through of a CMSIS-DSP preset, as
written.

    devices_check.py BUILD_DIR DEVICES_DIR [--full]

By default a sample: the smallest size, an odd power of two and 4096, on
full scale and two more of the six signals a size; and KISS FFT's other
sizes, of radix 3, 5 and the generic butterfly (KISS_SIZES).  --full:
every power of two the library takes up to 4096 and more of KISS FFT's
sizes, on all ten.  Where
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


def walk_through(work):
    """The commands of README's CMSIS-DSP walk-through, in a shell whose
    PATH has the programs and $OLDPWD the checkout; each command's output
    against the lines below it."""
    root = os.path.dirname(HERE)
    with open(os.path.join(root, "README.md")) as f:
        text = f.read()
    if "### A CMSIS-DSP device, bit for bit" not in text:
        return 0, 1
    section = text[text.index("### A CMSIS-DSP device, bit for bit"):]
    section = section[:section.index("\n#", 1)]
    block = []
    for line in section.splitlines():
        if line.startswith("    "):
            block.append(line[4:])
    steps = []
    for line in block:
        if not line.startswith("$ ") and not steps:
            continue
        if line.startswith("$ "):
            steps.append([line[2:], []])
        elif steps:
            steps[-1][1].append(line)
    env = dict(os.environ)
    env["PATH"] = ":".join(os.path.join(BUILD, p) for p in ("sampgen", "coefgen", "fftref",
                                                              "fftcmp")) + ":" + env["PATH"]
    env["OLDPWD"] = root
    bad = 0
    for command, expected in steps:
        command = command.replace("../shared/devices", os.path.relpath(DEVICES, root)) \
            if not os.path.isdir(os.path.join(root, "../shared/devices")) else command
        p = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True,
                           text=True)
        # The lines shown, in their order ("..." for the others); a command
        # shown without output prints nothing.
        got = (p.stdout + p.stderr).splitlines()
        want = [e for e in expected if e.strip() != "..."]
        at = 0
        for w in want:
            at = got.index(w, at) + 1 if w in got[at:] else -1
            if at < 0:
                break
        if at < 0 or (not expected and got):
            bad += 1
            print("walk-through: %s: status %d\n%s\nexpected\n%s" %
                  (command, p.returncode, "\n".join(got), "\n".join(expected)))
    return len(steps), bad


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
        print("%-22s %-9s %5s %6s %6s %9s %7s" % ("preset", "sizes", "#N", "cases", "equal",
                                                  "words", "differ"))
        for r in rows:
            print("%-22s %-9s %5d %6d %6d %9d %7d" % r)
        print("%-22s %-9s %5s %6d %6d %9d %7d" % ("total", "", "", sum(r[3] for r in rows),
                                                  sum(r[4] for r in rows), sum(r[5] for r in rows),
                                                  sum(r[6] for r in rows)))
        walk = os.path.join(work, "walk")
        os.makedirs(walk)
        steps, bad = walk_through(walk)
        print("the README's walk-through: %d commands, %d not as written" % (steps, bad))
        failures += bad
    print("devices_check: %d failures (%.1f s)" % (failures, time.time() - t0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
