"""A testbench's loop: 100 frames of varied stimuli (a seed and tones of
their own a frame) through a device written apart (a numpy model of a
radix-2 core that reads coefgen's twiddles), each frame checked in the
process against fixed() and compare(); one frame where the device rounds
one stage otherwise is the one found, with its first differing word."""
import numpy as np

import fftdata

N = 256


def device(x, c, s, floor_stage=None):
    """The textbook radix-2 datapath in numpy integers: 16-bit registers,
    twiddles c and s (the stored cos and -sin) of 15 fraction bits, each
    product's sum rounded half up, a shift of one a stage rounded half up
    (floor at floor_stage), saturation."""
    n = len(x[0])
    bits = n.bit_length() - 1
    rev = [int(format(k, f"0{bits}b")[::-1], 2) for k in range(n)]
    re = np.asarray(x[0], np.int64)[rev]
    im = np.asarray(x[1], np.int64)[rev]
    m = 2
    for stage in range(1, bits + 1):
        h = m // 2
        j = np.arange(n) % m
        top = j < h
        a = np.nonzero(top)[0]
        b = a + h
        k = (j[top] * (n // m))
        tr = (re[b] * c[k] - im[b] * s[k] + (1 << 14)) >> 15
        ti = (re[b] * s[k] + im[b] * c[k] + (1 << 14)) >> 15
        half = 0 if stage == floor_stage else 1
        ar, ai = re[a].copy(), im[a].copy()
        re[a], im[a] = (ar + tr + half) >> 1, (ai + ti + half) >> 1
        re[b], im[b] = (ar - tr + half) >> 1, (ai - ti + half) >> 1
        re, im = np.clip(re, -32768, 32767), np.clip(im, -32768, 32767)
        m *= 2
    return np.stack([re, im])


def test_a_stream_of_frames_through_fixed_and_compare(programs):
    programs.run("coefgen", "-n", N, "--exact")
    c = fftdata.read_words("twid_real.dat", width=24) >> 8
    s = fftdata.read_words("twid_imag.dat", width=24) >> 8
    rng = np.random.default_rng(2)
    faulty = 57
    failed = []
    for f in range(100):
        tones = [(float(rng.uniform(100, 23000)), float(rng.uniform(-30, -6)))
                 for _ in range(int(rng.integers(1, 4)))]
        x = fftdata.stimulus(rate=48000, samples=N, tone=tones, exact=True, complex=True,
                             noise=-60, seed=f)
        out = device(x, c, s, floor_stage=5 if f == faulty else None)
        expected = fftdata.fixed(x)
        report = fftdata.compare(out, expected)
        if report["verdict"] != "pass":
            failed.append((f, report, out, expected))
    assert [f[0] for f in failed] == [faulty]
    _, report, out, expected = failed[0]
    # The first differing word named: the lowest bin, real before
    # imaginary, that differs; its values the device's and the datapath's.
    first = report["first"][0]
    part = 0 if first["part"] == "real" else 1
    differ = np.argwhere((out != expected).T)
    assert (first["bin"], part) == tuple(differ[0])
    assert first["actual"] == out[part, first["bin"]]
    assert first["expected"] == expected[part, first["bin"]]
    assert report["differ"] == len(differ)
