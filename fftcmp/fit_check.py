#!/usr/bin/env python3
"""fftcmp --fit names the datapath that made an output.

    /usr/bin/python3 fftcmp/fit_check.py PATH_TO_FFTCMP PATH_TO_FFTREF [DEVICES]

Outputs of fftref's fixed model under options away from its defaults (the
textbook datapath with --round=floor, radix 4 in bit-reversed order, a
loud input that wraps in frequency) must be found word for word, exit 0,
the first command line naming those options and reproducing the very
files; one word changed, none matches: exit 1, the nearest one word off.
The cheap axes beyond the grid (roundings toward zero and with the halves
down, a first or last stage without a multiplier or without its shift, a
radix-2 stage last or second, operands halved before the multiply) are
found the same way, on fftref's outputs and on the
small C FFTs of fftref/constructs that use them (built with gcc); an
impulse or a constant input tells no datapath apart: status 1, verdict
undecided, a warning that says why.  Where DEVICES (the third-party FFTs
and their driver, by default ../shared/devices beside the checkout)
exists, each library's output must be matched by its preset, every match
listed before any other line; where it does not, that part says it
skipped and the rest still runs.
"""
import os
import shlex
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "fftref", "constructs"))
from devices import build, width_of, write_words  # noqa: E402
import constructs_check  # noqa: E402

FFTCMP = os.path.abspath(sys.argv[1])
FFTREF = os.path.abspath(sys.argv[2])
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEVICES = os.path.abspath(sys.argv[3] if len(sys.argv) > 3
                          else os.path.join(TOP, "..", "shared", "devices"))


def signal(n, width, level, rng):
    """Two tones and noise, their peak about level times full scale."""
    top = 2 ** (width - 1)
    t = np.arange(n)
    x = 0.5 * np.cos(2 * np.pi * 13 * t / n + 0.2) + 0.3 * np.sin(2 * np.pi * 41 * t / n)
    x += rng.normal(0.0, 0.05, n)
    return np.clip(np.round(level * top * x / np.max(np.abs(x))), -top, top - 1)


def fit(folder, args):
    p = subprocess.run([FFTCMP] + args, cwd=folder, capture_output=True, text=True)
    lines = [line[11:] for line in p.stdout.splitlines()
             if line.startswith("nearest") or line.startswith("    ")]
    nearest = []
    for line in lines:
        count, rest = line.split(" of ", 1)
        nearest.append((int(count), rest.split(" words differ  ", 1)[1]))
    return p, nearest


def reproduces(folder, command, actual):
    """Whether the command, run by the shell with fftref on its path, writes
    ref_real.dat and ref_imag.dat equal to the actual files."""
    for name in ("ref_real.dat", "ref_imag.dat"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    words = shlex.split(command)
    words[0] = FFTREF
    if subprocess.run(words, cwd=folder, capture_output=True).returncode != 0:
        return False
    for made, want in zip(("ref_real.dat", "ref_imag.dat"), actual):
        with open(os.path.join(folder, made), "rb") as a, open(os.path.join(folder, want),
                                                                "rb") as b:
            if a.read() != b.read():
                return False
    return True


def constructed(folder, failures, rng):
    write_words(os.path.join(folder, "in.dat"), signal(1024, 16, 0.9, rng), 16)
    write_words(os.path.join(folder, "loud.dat"), signal(256, 16, 1.0, rng), 16)
    write_words(os.path.join(folder, "odd.dat"), signal(512, 16, 0.9, rng), 16)
    write_words(os.path.join(folder, "full.dat"), signal(1024, 16, 1.0, rng), 16)
    cases = [
        ("in.dat", ["--round=floor"], ["--round=floor"]),
        ("in.dat", ["--radix=4", "--output-shift=[1],2", "--round=even", "--output-order=bitrev"],
         ["--radix=4", "--output-order=bitrev"]),
        # The cheap axes beyond the grid.
        ("in.dat", ["--round=zero", "--products=each"], ["--round=zero", "--products=each"]),
        ("full.dat", ["--decimation=frequency", "--round-products=half-down",
                      "--trivial-twiddles=multiply*,exact"],
         ["--decimation=frequency", "--trivial-twiddles=multiply*,exact"]),
        ("in.dat", ["--trivial-twiddles=exact,multiply*", "--output-shift=0,1*"],
         ["--trivial-twiddles=exact,multiply*", "--output-shift=0,1*"]),
        ("odd.dat", ["--radix=4", "--radix2-stage=last", "--output-shift=[1],2"],
         ["--radix=4", "--radix2-stage=last"]),
        ("in.dat", ["--decimation=frequency", "--twiddled-shift=1", "--output-shift=1/0",
                    "--round=floor"],
         ["--decimation=frequency", "--twiddled-shift=1", "--output-shift=1/0"]),
        ("odd.dat", ["--radix=4", "--output-shift=[1],2*,0", "--round=even"],
         ["--radix=4", "--output-shift=[1],2*,0", "--round=even"]),
        # Last: its words are changed below.
        ("loud.dat", ["--decimation=frequency", "--output-shift=0", "--overflow=wrap"],
         ["--decimation=frequency", "--output-shift=0", "--overflow=wrap"]),
    ]
    runs = 0
    for source, options, named in cases:
        made = subprocess.run([FFTREF, "--model=fixed", "--twiddles=computed",
                               f"--input={source}", "--output=dev"] + options,
                              cwd=folder, capture_output=True, text=True)
        if made.returncode != 0:
            failures.append(f"fftref {options}: {made.stderr.strip()}")
            continue
        actual = ("dev_real.dat", "dev_imag.dat")
        p, nearest = fit(folder, [f"--fit={source}", *actual])
        runs += 1
        case = f"fftref {' '.join(options)}"
        if p.returncode != 0 or not nearest or nearest[0][0] != 0:
            failures.append(f"{case}: status {p.returncode}, {nearest[:1]} {p.stderr.strip()}")
            continue
        first = shlex.split(nearest[0][1])
        if not all(o in first for o in named):
            failures.append(f"{case}: the first fit, {nearest[0][1]}, does not name {named}")
        if not reproduces(folder, nearest[0][1], actual):
            failures.append(f"{case}: {nearest[0][1]} does not write the actual files")
        # Every listed count is what its command gives.
        for count, command in nearest[1:3]:
            reproduces(folder, command, actual)
            q = subprocess.run([FFTCMP, "--json", "ref_real.dat", "ref_imag.dat", *actual],
                               cwd=folder, capture_output=True, text=True)
            if f'"differ": {count},' not in q.stdout:
                failures.append(f"{case}: {command} lists {count} words off")

    # Files in another folder read with -C, their lines ended by LF: the
    # command, run where fftcmp was, names them from there and writes LF.
    sub = os.path.join(folder, "sub")
    os.makedirs(sub, exist_ok=True)
    write_words(os.path.join(sub, "in.dat"), signal(256, 16, 0.9, rng), 16)
    made = subprocess.run([FFTREF, "-C", "sub", "--input=in.dat", "--model=fixed",
                           "--twiddles=computed",
                           "--round=floor", "--eol=lf", "--output=dev"], cwd=folder,
                          capture_output=True, text=True)
    p, nearest = fit(folder, ["-C", "sub", "--fit=in.dat", "dev_real.dat", "dev_imag.dat"])
    runs += 1
    if made.returncode != 0 or p.returncode != 0 or not nearest or \
            "--input=sub/in.dat" not in nearest[0][1] or "--eol=lf" not in nearest[0][1] or \
            not reproduces(folder, nearest[0][1], ("sub/dev_real.dat", "sub/dev_imag.dat")):
        failures.append(f"-C sub, LF: {nearest[:1]} does not write the actual files from where "
                        "fftcmp ran")

    # One word changed: nothing matches, the nearest one word off.
    with open(os.path.join(folder, "dev_imag.dat")) as f:
        lines = f.readlines()
    lines[5] = f"{(int(lines[5], 16) + 1) & 0xFFFF:04X}\n"
    with open(os.path.join(folder, "off_imag.dat"), "w") as f:
        f.writelines(lines)
    p, nearest = fit(folder, ["--fit=loud.dat", "dev_real.dat", "off_imag.dat"])
    runs += 1
    if p.returncode != 1 or not nearest or nearest[0][0] != 1 or "no match" not in p.stdout:
        failures.append(f"one word off: status {p.returncode}, {nearest[:1]}")
    return runs


def from_constructs(folder, failures, rng):
    """The C FFTs of fftref/constructs whose datapaths are on the cheap
    axes (C's division, the halves down, the operands halved before the
    multiply, the radix-2 stage second), on tones and noise: each found
    word for word, the first command reproducing its files."""
    sizes = {"c_division": 1024, "roundings-half-down": 1024, "halve_split": 1024,
             "radix2_second": 512}
    for n in set(sizes.values()):
        write_words(os.path.join(folder, f"c{n}_re.dat"), signal(n, 16, 0.7, rng), 16)
        write_words(os.path.join(folder, f"c{n}_im.dat"), signal(n, 16, 0.7, rng), 16)
    runs = 0
    for name, f, variant, _, _, _ in constructs_check.constructs(list(sizes)):
        source = (f"c{sizes[name]}_re.dat", f"c{sizes[name]}_im.dat")
        exe = constructs_check.build(folder, f, variant, name)
        if not exe.startswith(folder):
            failures.append(f"{name}: gcc: {exe.strip()}")
            continue
        made = subprocess.run([exe, *source, "dev_real.dat", "dev_imag.dat"],
                              cwd=folder, capture_output=True, text=True)
        if made.returncode != 0:
            failures.append(f"{name}: {made.stderr.strip()}")
            continue
        actual = ("dev_real.dat", "dev_imag.dat")
        p, nearest = fit(folder, [f"--fit={source[0]}", f"--imag={source[1]}", *actual])
        runs += 1
        if p.returncode != 0 or not nearest or nearest[0][0] != 0:
            failures.append(f"{name}: status {p.returncode}, {nearest[:1]} {p.stderr.strip()}")
        elif not reproduces(folder, nearest[0][1], actual):
            failures.append(f"{name}: {nearest[0][1]} does not write the C FFT's files")
    return runs


def plain(folder, failures):
    """An impulse and a constant: every datapath gives the same words from
    them, so none is named: status 1, verdict undecided, the warning."""
    runs = 0
    for name, words in (("impulse.dat", [0, 20000] + [0] * 254), ("dc.dat", [9000] * 256)):
        write_words(os.path.join(folder, name), words, 16)
        made = subprocess.run([FFTREF, "--model=fixed", "--twiddles=computed", "--round=floor",
                               f"--input={name}", "--output=plain"], cwd=folder,
                              capture_output=True, text=True)
        p, nearest = fit(folder, [f"--fit={name}", "plain_real.dat", "plain_imag.dat"])
        runs += 1
        what = "an impulse" if name == "impulse.dat" else "a constant"
        if made.returncode != 0 or p.returncode != 1 or "verdict    undecided" not in p.stdout or \
                f"fftcmp: warning: --fit: {name} is {what}," not in p.stderr:
            failures.append(f"{name}: status {p.returncode}, {p.stdout[-40:]!r} {p.stderr!r}")
    return runs


def devices(folder, failures, rng):
    device, why = build(DEVICES, folder)
    if device is None:
        if why.startswith("skipped"):
            print(f"devices {why}")
        else:
            failures.append(why)
        return 0
    names = ["kissfft-int16", "kissfft-int32", "cmsis-cfft-q15", "cmsis-cfft-radix2-q15",
             "cmsis-cfft-radix4-q15", "cmsis-cfft-q31", "cmsis-cfft-radix2-q31",
             "cmsis-cfft-radix4-q31"]
    runs = 0
    for name in names:
        width = width_of(name)
        sizes = (256, 1024) if "radix4" in name else (512, 1024)
        for n in sizes:
            for inverse in ([], ["--inverse"]) if "kiss" in name else ([],):
                write_words(os.path.join(folder, "in.dat"), signal(n, width, 0.9, rng), width)
                dev = subprocess.run([device, name, *inverse, "in.dat", "-", "or.dat", "oi.dat"],
                                     cwd=folder, capture_output=True, text=True)
                if dev.returncode != 0:
                    failures.append(f"{name} {n}: {dev.stderr.strip()}")
                    continue
                p, nearest = fit(folder, ["--fit=in.dat", f"--input-width={width}",
                                          f"--width={width}", *inverse, "or.dat", "oi.dat"])
                runs += 1
                case = f"{name}, {n} points {' '.join(inverse)}"
                matches = [c for d, c in nearest if d == 0]
                ranked = [d for d, _ in nearest] == sorted(d for d, _ in nearest)
                if (p.returncode != 0 or not ranked or
                        not any(f"--preset={name} " in c + " " for c in matches)):
                    failures.append(f"{case}: status {p.returncode}, {nearest[:3]}")
    return runs


def main():
    failures = []
    rng = np.random.default_rng(25)
    with tempfile.TemporaryDirectory() as folder:
        runs = constructed(folder, failures, rng)
        runs += from_constructs(folder, failures, rng)
        runs += plain(folder, failures)
        runs += devices(folder, failures, rng)
    for line in failures:
        print(line)
    print(f"{runs} fits, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
