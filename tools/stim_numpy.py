#!/usr/bin/python3
"""The numpy peer of sampgen's stimuli, for tools/bench: the words of
`sampgen --exact` with --tone and --noise (16 bits, hexadecimal, CR LF) as
a numpy user would compute them, in double precision, into input.dat of
the current folder.  The phase is the fraction of a turn n f / fs taken
exactly (n f is exact in a double for n below 2^29, and fmod is exact), so
the words are sampgen's except where a value lies within about 1e-10 LSB of
a half, which the bench checks by comparing the files.

    stim_numpy.py -r FS -n N [--tone=HZ[,DBFS[,DEG]]]... [--noise=DBFS [--seed=S]]
"""
import argparse
import sys

import numpy as np


def f32(text):
    return float(np.float32(float(text)))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("-r", type=f32, required=True)
    p.add_argument("-n", type=int, required=True)
    p.add_argument("--tone", action="append", default=[])
    p.add_argument("--noise", type=f32)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    full = 32768.0
    n = np.arange(a.n, dtype=np.float64)
    v = np.zeros(a.n)
    for t in a.tone:
        parts = (t.split(",") + ["", ""])[:3]
        f = abs(f32(parts[0]))
        amp = full * 10.0 ** (f32(parts[1]) / 20.0) if parts[1] else full / len(a.tone)
        phi = f32(parts[2]) / 360.0 if parts[2] else 0.0
        x = np.fmod(n * f, a.r) / a.r + phi
        v += amp * np.cos(2.0 * np.pi * x)
    if a.noise is not None:
        sigma = full * 10.0 ** (a.noise / 20.0)
        i = np.arange(2 * a.n, dtype=np.uint64) + np.uint64(1)
        z = np.uint64(a.seed) + i * np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        z = (z ^ (z >> np.uint64(31))) >> np.uint64(11)
        u1 = (z[0::2] + np.uint64(1)).astype(np.float64) * 2.0**-53
        u2 = z[1::2].astype(np.float64) * 2.0**-53
        v += sigma * np.sqrt(-2.0 * np.log(u1)) * np.cos(2.0 * np.pi * u2)
    q = np.where(v >= 0, np.floor(v + 0.5), np.ceil(v - 0.5))
    words = np.clip(q, -32768, 32767).astype(np.int64) & 0xFFFF
    digits = np.frombuffer(b"0123456789ABCDEF", dtype=np.uint8)
    lines = np.empty((a.n, 6), dtype=np.uint8)
    for k in range(4):
        lines[:, k] = digits[(words >> (12 - 4 * k)) & 15]
    lines[:, 4] = 13
    lines[:, 5] = 10
    with open("input.dat", "wb") as out:
        out.write(lines.tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
