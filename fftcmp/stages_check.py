#!/usr/bin/env python3
"""fftcmp --stages on the memories of a small C FFT of its own and of fftref.

    /usr/bin/python3 fftcmp/stages_check.py FFTCMP FFTREF COEFGEN STAGES_DEVICE_C

The device (stages_device.c) is the textbook datapath; built with one
butterfly of its stage 3 dropping the bit of its shift, fftcmp --stages
must find that stage, that butterfly, its operands and the rule (its
shifts floored); built without, pass.  Then fftref's own memories of a
CMSIS-DSP datapath (in frequency, radix 4) with one word changed by hand
(found there, and no rule of one option makes it), and the sets that do
not match (a stage missing, a word missing, a word too wide, N that the
datapath does not take): trouble, with a message that says which.
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

FFTCMP, FFTREF, COEFGEN, DEVICE = (os.path.abspath(a) for a in sys.argv[1:5])
N = 64


def run(args, folder):
    p = subprocess.run(args, cwd=folder, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def lines(text, label):
    return [line[11:] for line in text.splitlines() if line[:11].rstrip() == label]


def write(path, words, digits=4):
    with open(path, "w", newline="") as f:
        f.write("".join(f"{w & (16 ** digits - 1):0{digits}X}\r\n" for w in words))


def read(path):
    with open(path) as f:
        return [int(w, 16) - (0x10000 if int(w, 16) >= 0x8000 else 0) for w in f.read().split()]


def main():
    failures = []
    cases = 0

    def check(name, got, want):
        nonlocal cases
        cases += 1
        if got != want:
            failures.append(f"{name}: {got!r}, want {want!r}")

    with tempfile.TemporaryDirectory() as d:
        gcc = ["gcc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", "-O2"]
        odd = ["-DODD_STAGE=3", "-DODD_GROUP=1", "-DODD_INDEX=3"]
        for name, flags in (("plain", []), ("odd", odd)):
            p = subprocess.run(gcc + flags + ["-o", name, DEVICE], cwd=d)
            if p.returncode != 0:
                print(f"cannot build {DEVICE}")
                return 1
        rng = random.Random(31)
        write(os.path.join(d, "input.dat"), [rng.randint(-20000, 20000) for _ in range(N)])
        run([COEFGEN, "-n", str(N), "--exact"], d)
        for sub in ("expected", "good", "bad"):
            os.mkdir(os.path.join(d, sub))
        run([FFTREF, "--model=fixed", "--stages=expected"], d)
        run(["./plain", str(N), "good"], d)
        run(["./odd", str(N), "bad"], d)

        rc, out, _ = run([FFTCMP, "--stages=expected", "good"], d)
        check("the device without the flag", (rc, lines(out, "verdict")), (0, ["pass"]))

        rc, out, _ = run([FFTCMP, "--stages=expected", "bad"], d)
        check("the device with the flag: status", rc, 1)
        check("the device with the flag: butterfly", lines(out, "butterfly"),
              ["group 1, index 3 (radix 2, span 8): places 11, 15"])
        check("the device with the flag: rerun", lines(out, "rerun"),
              ["the datapath as given makes the expected stage 3 from the actual stage 2"])
        first = lines(out, "first")
        check("the device with the flag: first", [f[:9] for f in first], ["stage 3, "])
        rule = "--round=floor --round-products=half-up makes this butterfly's actual words"
        check("the device with the flag: rule", any(r.startswith(rule) for r in lines(out, "rule") +
                                                   lines(out, "")), True)
        # The operands are the actual stage 2's words at the legs' places.
        before = [read(os.path.join(d, "bad", f"stage2_{p}.dat")) for p in ("real", "imag")]
        want = "; ".join(f"place {k}: {before[0][k]}, {before[1][k]}" for k in (11, 15))
        check("the device with the flag: entered", lines(out, "entered"),
              [want + " (the actual stage 2)"])
        rc, out, _ = run([FFTCMP, "--stages=expected", "bad", "--json"], d)
        j = json.loads(out)
        f = j["first"]
        check("the JSON", (rc, f["stage"], f["butterfly"]["group"], f["butterfly"]["index"],
                           f["butterfly"]["places"], f["modulo"], f["given"], j["differ"][:4],
                           j["verdict"]),
              (1, 3, 1, 3, [11, 15], 8, True, [0, 0, 0, f["words"]], "fail"))
        check("the JSON's rule", rule.split(" makes")[0] in [r["options"] for r in f["rules"]],
              True)

        # fftref's own memories of a datapath in frequency, radix 4, one word
        # changed by hand after its stage 2: found there, no rule makes it.
        for sub in ("e4", "a4"):
            os.mkdir(os.path.join(d, sub))
        cmsis = ["--preset=cmsis-cfft-radix4-q15"]
        run([FFTREF] + cmsis + ["--stages=e4", "--output=r4"], d)
        run([FFTREF] + cmsis + ["--stages=a4", "--output=r4"], d)
        words = read(os.path.join(d, "a4", "stage2_real.dat"))
        words[21] += 1
        write(os.path.join(d, "a4", "stage2_real.dat"), words)
        rc, out, _ = run([FFTCMP, "--stages=e4", "a4", "--json"] + cmsis, d)
        f = json.loads(out)["first"]
        check("a word changed in frequency", (rc, f["stage"], f["place"], f["bin"], f["modulo"],
                                              f["butterfly"], f["given"], f["rules"]),
              (1, 2, 21, 10, 16, {"group": 1, "index": 1, "radix": 4, "span": 16,
                                 "places": [17, 21, 25, 29]}, True, []))

        # Sets that do not match: trouble, and what is wrong.
        shutil.copytree(os.path.join(d, "good"), os.path.join(d, "short"))
        os.remove(os.path.join(d, "short", "stage6_real.dat"))
        shutil.copytree(os.path.join(d, "good"), os.path.join(d, "fewer"))
        write(os.path.join(d, "fewer", "stage4_imag.dat"),
              read(os.path.join(d, "good", "stage4_imag.dat"))[:-1])
        shutil.copytree(os.path.join(d, "good"), os.path.join(d, "wide"))
        write(os.path.join(d, "wide", "stage5_real.dat"),
              [0x12345] + read(os.path.join(d, "good", "stage5_real.dat"))[1:], 5)
        for name, args, want in (
                ("a stage missing", ["--stages=expected", "short"],
                 "fftcmp: short holds the memories of stages 0 to 5 (short/stage6_real.dat "
                 "missing); the datapath of 64 points has 6 stages, its memories 0 to 6"),
                ("a word missing", ["--stages=expected", "fewer"],
                 "fftcmp: fewer/stage4_real.dat holds 64 words, fewer/stage4_imag.dat 63"),
                ("a word too wide", ["--stages=expected", "wide"],
                 "fftcmp: wide/stage5_real.dat:1: \"12345\" is not a word of 16 bits in hex: its 5 "
                 "digits make a word of 20 bits ('--stage-widths=20'?)"),
                ("no datapath of those points", ["--stages=expected", "good", "--radix=4",
                                                 "--radix2-stage=last", "--radices=3*"],
                 "fftcmp: expected/stage0_real.dat, expected/stage0_imag.dat holds 64 points: "
                 "--radices=3*: the radices do not make 64 points"),
                ("not with --ideal", ["--stages=expected", "--ideal=input.dat", "good"],
                 "fftcmp: option '--stages' does not go with '--ideal'")):
            rc, _, err = run([FFTCMP] + args, d)
            check(name, (rc, err.splitlines()[0] if err else ""), (2, want))
    for line in failures:
        print(line)
    print(f"{cases - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
