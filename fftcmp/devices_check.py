#!/usr/bin/env python3
"""fftcmp's hints on the outputs of real fixed-point FFT libraries.

    /usr/bin/python3 fftcmp/devices_check.py PATH_TO_FFTCMP [DEVICES]

DEVICES is the folder of the third-party FFTs and their driver (by default
../shared/devices beside the checkout; a fresh clone has none, and then the
check says so and is skipped, status 77).  It builds the driver in a scratch
folder, runs each library on tones and noise at 256 and 1024 points, and
compares the output with the ideal transform of its input: a hint must name
what each library does and nothing it does not.  KISS FFT's tones: a gain
a little below 1 (it divides each stage by its radix as a product with
floor((2^15 - 1) / radix) / 2^15, at 16 bits, and scales its twiddles by
2^15 - 1), its noise rounding; CMSIS-DSP, which drops the bits of its
shifts: truncated.  None is saturation, an overflow or "no known mistake".
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "testing"))
from devices import build, width_of, write_words  # noqa: E402

EXE = os.path.abspath(sys.argv[1])
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEVICES = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                          else os.path.join(TOP, "..", "shared", "devices"))
SKIP = 77

KISS = ["kissfft-int16", "kissfft-int32"]
CMSIS = ["cmsis-cfft-q15", "cmsis-cfft-radix2-q15", "cmsis-cfft-radix4-q15",
         "cmsis-cfft-q31", "cmsis-cfft-radix2-q31", "cmsis-cfft-radix4-q31"]
NEVER = ("saturation", "overflow", "no known mistake", "one wrong value", "dead")


def signals(n, width, rng):
    """A tone on bin 11, two tones, and noise, each about -1 dBFS at its
    peak, as words of width bits."""
    top = 2 ** (width - 1)
    t = np.arange(n)
    tone = 0.89 * top * np.cos(2 * np.pi * 11 * t / n + 0.3)
    two = 0.5 * top * np.cos(2 * np.pi * 11 * t / n) + 0.3 * top * np.sin(2 * np.pi * 37 * t / n)
    noise = rng.normal(0.0, 0.2 * top, n)
    return {"tone": tone, "two tones": two, "noise": np.clip(noise, -top, top - 1)}


def main():
    failures = []
    rng = np.random.default_rng(24)
    with tempfile.TemporaryDirectory() as folder:
        device, why = build(DEVICES, folder)
        if device is None:
            print(why)
            return SKIP if why.startswith("skipped") else 1
        runs = 0
        for name in KISS + CMSIS:
            width = width_of(name)
            for n in (256, 1024):
                for kind, x in signals(n, width, rng).items():
                    write_words(os.path.join(folder, "in.dat"), np.round(x), width)
                    dev = subprocess.run([device, name, "in.dat", "-", "or.dat", "oi.dat"],
                                         cwd=folder, capture_output=True, text=True)
                    if dev.returncode != 0:
                        failures.append(f"{name} {n} {kind}: {dev.stderr.strip()}")
                        continue
                    p = subprocess.run([EXE, "--ideal=in.dat", f"--input-width={width}",
                                        f"--width={width}", "or.dat", "oi.dat"],
                                       cwd=folder, capture_output=True, text=True)
                    runs += 1
                    hints = [line[11:] for line in p.stdout.splitlines()
                             if line.startswith("hint")]
                    case = f"{name}, {n} points, {kind}: {hints}"
                    if p.returncode not in (0, 1) or len(hints) != 1:
                        failures.append(f"{case}, status {p.returncode} {p.stderr.strip()}")
                        continue
                    hint = hints[0]
                    if any(word in hint for word in NEVER):
                        failures.append(case)
                    elif name in CMSIS and not hint.startswith("truncated: "):
                        failures.append(case + ": not truncated")
                    elif name in KISS and kind != "noise":
                        g = hint.split(" times ")[0].removeprefix("the actual output is ")
                        if not (hint.endswith("a gain that is no power of two") and
                                0.998 < float(g) < 1.0):
                            failures.append(case + ": not a gain just below 1")
                    elif name in KISS and "rounding" not in hint and "gain" not in hint:
                        failures.append(case + ": not rounding")
    for line in failures:
        print(line)
    print(f"{runs} device outputs, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
