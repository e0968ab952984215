#!/usr/bin/env python3
"""fftcmp's report against an independent computation with numpy.

    /usr/bin/python3 fftcmp/check_report.py PATH_TO_FFTCMP

Generated cases (bit-exact, one bin off, saturated, wrapped, bit-reversed,
scaled, swapped, conjugated, mirrored, noisy, a gain, truncated, dead,
shuffled, against the ideal transform): each run as text and as --json,
every figure compared with numpy's to the printed digits, the hints (with
the figures they name, computed here) and the exit status checked.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

EXE = os.path.abspath(sys.argv[1])
failures = []


def fail(case, what):
    failures.append(f"{case}: {what}")


def agrees(printed, value, digits):
    """Whether a printed figure is value to its digits; a value within
    1e-9 of a rounding boundary may be printed either way."""
    if value is None or np.isinf(value):
        want = "inf" if value is None or value > 0 else "-inf"
        return printed in (want, None) if value is None else printed == want
    want = f"{value:.{digits}f}"
    if want.startswith("-") and not want.strip("-0."):
        want = want[1:]  # a value that rounds to zero is printed without its sign
    if printed == want:
        return True
    half = 0.5 * 10.0 ** -digits
    try:
        return abs(abs(value - float(printed)) - half) < 1e-9 * max(1.0, abs(value))
    except ValueError:
        return False


def write_words(path, values, width, fmt="hex", crlf=True):
    mask = (1 << width) - 1
    end = "\r\n" if crlf else "\n"
    lines = []
    for v in values:
        v = int(v)
        if fmt == "hex":
            lines.append(f"{v & mask:0{(width + 3) // 4}X}")
        elif fmt == "bin":
            lines.append(f"{v & mask:0{width}b}")
        else:
            lines.append(str(v))
    with open(path, "w", newline="") as f:
        f.write("// written by check_report.py" + end + end.join(lines) + end)


def bitrev(n):
    bits = n.bit_length() - 1
    return np.array([int(f"{k:0{bits}b}"[::-1], 2) for k in range(n)])


def expected_figures(x, a, ideal):
    """The figures from numpy: x the expected complex values (integers or
    the ideal transform), a the actual ones, both in natural order."""
    n = len(a)
    xs = np.empty(2 * n, dtype=float if ideal else object)
    av = np.empty(2 * n, dtype=object)
    xs[0::2], xs[1::2] = x.real, x.imag
    if not ideal:
        xs = np.array([int(v) for v in xs], dtype=object)
    av[0::2], av[1::2] = [int(v) for v in a.real], [int(v) for v in a.imag]
    if ideal:
        err = np.array([float(p) - q for p, q in zip(av, xs)])
        mag = np.abs(err)
        signal = float(np.sum(xs.astype(float) ** 2))
        noise = float(np.sum(err ** 2))
    else:
        err = [int(p) - int(q) for p, q in zip(av, xs)]
        mag = np.array([abs(e) for e in err], dtype=float)
        signal = float(sum(int(v) * int(v) for v in xs))
        noise = float(sum(e * e for e in err))
    f = {"points": n, "words": 2 * n}
    if not ideal:
        f["differ"] = int(np.count_nonzero(mag))
        f["share"] = 100.0 * f["differ"] / (2 * n)
        listed = [int(i) for i in np.flatnonzero(mag)[:10]]
    else:
        listed = [int(i) for i in np.argsort(-mag, kind="stable")[:10]]

    def word(i):
        return {"lsb": float(mag[i]), "bin": i // 2, "part": "real" if i % 2 == 0 else "imag",
                "expected": float(xs[i]), "actual": int(av[i])}

    f["max_error"] = word(int(np.argmax(mag)))
    f["first"] = [word(i) for i in listed]
    if ideal:
        f["all"] = [word(i) for i in range(2 * n)]
    f["rms_error"] = float(np.sqrt(noise / (2 * n)))
    if noise == 0:
        f["snr_db"] = float("inf")
    elif signal == 0:
        f["snr_db"] = float("-inf")
    else:
        f["snr_db"] = float(10 * np.log10(signal / noise))
    f["enob"] = f["snr_db"] if np.isinf(f["snr_db"]) else (f["snr_db"] - 1.76) / 6.02
    return f


WINDOWS = {"none": (1, [1.0]), "hann": (2, [0.5, 0.5]), "hamming": (2, [0.54, 0.46]),
           "blackman-harris": (4, [0.35875, 0.48829, 0.14128, 0.01168]),
           "flat-top": (5, [0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368])}


def window_of(name, n):
    """The periodic window: a0 - a1 cos(2 pi t / N) + a2 cos(4 pi t / N) - ..."""
    t = np.arange(n)
    return sum((-1) ** i * a * np.cos(2 * np.pi * i * t / n)
               for i, a in enumerate(WINDOWS[name][1]))


def leaks(px, k0):
    """Whether the tone at k0, without a window, leaks: a neighbour (not DC,
    a harmonic or the mirror) above 64 times the median bin of the rest."""
    n = len(px)
    mirror = (n - k0) % n
    apart = {0} | {(c + d) % n for c in (k0, mirror) for d in (-1, 0, 1)}
    harmonic = {h * k0 % n for h in range(2, 7)} | {(n - h * k0 % n) % n for h in range(2, 7)}
    rest = np.array([px[k] for k in range(n) if k not in apart | harmonic])
    if len(rest) == 0:
        return False
    med = np.partition(rest, len(rest) // 2)[len(rest) // 2]
    side = max([px[k] for k in ((k0 - 1) % n, (k0 + 1) % n)
                if k != 0 and k not in harmonic and k != mirror] or [0.0])
    return side > 64 * med


def on_bins(x, window):
    """The spectrum x through a window of cosines, on its bins."""
    _, coef = WINDOWS[window]
    x = np.asarray(x, dtype=complex)
    y = coef[0] * x
    for m, a in enumerate(coef[1:], 1):
        y = y + (-1) ** m * a / 2 * (np.roll(x, m) + np.roll(x, -m))
    return y


def spectral_figures(x, a, width, window):
    """IEEE 1241's figures of the expected values x and the actual a, from
    numpy: None where x holds no tone.  Without a window, a tone that leaks
    is measured through Blackman-Harris applied to both spectra."""
    applied = False
    if window == "none" and len(x) >= 8:
        px = np.abs(np.asarray(x, dtype=complex)) ** 2
        k0 = 1 + int(np.flatnonzero(px[1:] >= px[1:].max() * (1 - 1e-9))[0])
        if px[k0] > 0 and leaks(px, k0):
            x, a, window, applied = on_bins(x, "blackman-harris"), \
                on_bins(a, "blackman-harris"), "blackman-harris", True
    sp = figures_of(x, a, width, window)
    if sp is not None:
        sp["applied"] = applied
    return sp


def figures_of(x, a, width, window):
    n = len(x)
    terms, coef = WINDOWS[window]
    lobe = 0 if window == "none" else terms
    gain = coef[0]
    bandwidth = (coef[0] ** 2 + sum(c * c for c in coef[1:]) / 2) / coef[0] ** 2
    if n < 8 or 4 * lobe + 4 > n:
        return None
    px = np.abs(np.asarray(x, dtype=complex)) ** 2
    pa = np.abs(np.asarray(a, dtype=complex)) ** 2
    kind = np.zeros(n, dtype=int)  # 0 noise, 1 tone, 2 dc, 3 harmonic

    def mark(c, k):
        for d in range(-lobe, lobe + 1):
            if kind[(c + d) % n] == 0:
                kind[(c + d) % n] = k

    mark(0, 2)
    free = np.where(kind == 0)[0]
    k0 = int(free[np.flatnonzero(px[free] >= px[free].max() * (1 - 1e-9))[0]])
    if px[k0] <= 0:
        return None
    mark(k0, 1)
    mark((n - k0) % n, 1)
    if 2 * px[kind == 1].sum() < px[kind != 2].sum():
        return None
    harmonics = []
    for h in range(2, 7):
        c = h * k0 % n
        if kind[c] != 0:
            continue
        harmonics.append(c)
        mark(c, 3)
        mark((n - c) % n, 3)

    def db(p, q):
        return float("inf") if q == 0 else float("-inf") if p == 0 else 10 * np.log10(p / q)

    def side(p):
        tone = p[kind == 1].sum()
        rest = np.where((kind == 0) | (kind == 3))[0]
        spur = int(rest[np.flatnonzero(p[rest] >= p[rest].max() * (1 - 1e-9))[0]])
        harm = p[kind == 3].sum()
        noise = p[kind == 0]
        sinad = db(tone, harm + noise.sum())
        mean = noise.mean() if len(noise) else 0.0
        return {"sfdr_dbc": db(p[kind == 1].max(), p[spur]), "spur_bin": spur,
                "thd_dbc": db(harm, tone), "sinad_db": sinad,
                "enob": sinad if np.isinf(sinad) else (sinad - 1.76) / 6.02,
                "noise_floor_dbfs": db(mean, 2.0 ** (2 * (width - 1)) * bandwidth)}

    return {"window": window, "coherent_gain": gain, "noise_bandwidth": bandwidth,
            "tone_bin": k0, "mirror_bin": (n - k0) % n, "harmonics": harmonics,
            "expected": side(px), "actual": side(pa)}


def check_spectral(case, rows, j, sp):
    """The report's spectral lines (rows: label -> texts) and its JSON's
    spectral object (j) against numpy's sp."""
    labels = ["tone", "SFDR", "THD", "SINAD", "tone ENOB", "floor"]
    if sp is None:
        if any(label in rows for label in labels) or j.get("spectral") is not None:
            fail(case, "spectral figures without a tone")
        return
    if not all(label in rows for label in labels):
        fail(case, f"no spectral lines: {list(rows)}")
        return
    tone = rows["tone"][0]
    mirror = f" (and {sp['mirror_bin']})" if sp["mirror_bin"] != sp["tone_bin"] else ""
    if not tone.startswith(f"bin {sp['tone_bin']}{mirror}, "):
        fail(case, f"tone {tone!r}, numpy bin {sp['tone_bin']}")
    hs = sp["harmonics"]
    want_h = ("harmonics at bin" + ("s " if len(hs) > 1 else " ") + ", ".join(map(str, hs))) \
        if hs else "no harmonic apart from the tone and DC"
    if want_h not in tone or (sp["window"] != "none" and f"window {sp['window']}" not in tone):
        fail(case, f"tone {tone!r}, numpy harmonics {hs}")

    def pair(text, key, unit):
        # "expected X unit..., actual Y unit"
        try:
            x = text.split("expected ")[1].split(f" {unit}")[0]
            a = text.split("actual ")[1].split(f" {unit}")[0]
        except IndexError:
            return fail(case, f"{key} {text!r}")
        if not agrees(x, sp["expected"][key], 2) or not agrees(a, sp["actual"][key], 2):
            fail(case, f"{key} {text!r}, numpy {sp['expected'][key]} {sp['actual'][key]}")

    pair(rows["SFDR"][0], "sfdr_dbc", "dBc")
    sf = rows["SFDR"][0]
    if f"(spur at bin {sp['actual']['spur_bin']})" not in sf.split("actual")[1]:
        fail(case, f"SFDR spur {sf!r}, numpy {sp['actual']['spur_bin']}")
    pair(rows["THD"][0], "thd_dbc", "dBc")
    pair(rows["SINAD"][0], "sinad_db", "dB")
    pair(rows["tone ENOB"][0], "enob", "bits")
    pair(rows["floor"][0], "noise_floor_dbfs", "dBFS")
    js = j.get("spectral")
    if js is None:
        return fail(case, "JSON spectral null")
    if js["window"] != sp["window"] or js["applied"] != sp["applied"] or \
            js["tone_bin"] != str(sp["tone_bin"]) or \
            js["harmonics"] != [str(h) for h in hs] or \
            not agrees(js["coherent_gain"], sp["coherent_gain"], 4) or \
            not agrees(js["noise_bandwidth"], sp["noise_bandwidth"], 4):
        fail(case, f"JSON spectral {js}")
    for side in ("expected", "actual"):
        for key, v in sp[side].items():
            got = js[side][key]
            if key == "spur_bin":
                ok = got == str(v)
            elif np.isinf(v):
                ok = got is None
            else:
                ok = agrees(got, v, 2)
            if not ok:
                fail(case, f"JSON spectral {side} {key} {got}, numpy {v}")


def word_text(w, ideal):
    e = f"{w['expected']:.3f}" if ideal else str(int(w["expected"]))
    return f"bin {w['bin']} {w['part']}: expected {e}, actual {w['actual']}"


def check_text(case, text, f, ideal, hints, verdict):
    lines = text.splitlines()
    rows = {}
    label = None
    for line in lines:
        if line[:11].strip():
            label = line[:11].strip()
        rows.setdefault(label, []).append(line[11:])
    if [line[:11] for line in lines if line[:11].strip()][0] != "points     ":
        fail(case, "the first line is not points")
    if rows.get("points") != [str(f["points"])]:
        fail(case, f"points {rows.get('points')}")
    if ideal:
        if "differ" in rows:
            fail(case, "a differ line against the ideal")
    else:
        d = rows["differ"][0]
        share = d[d.index("(") + 1:d.index(" %")]
        if not d.startswith(f"{f['differ']} of {f['words']} words (") or \
                not agrees(share, f["share"], 2):
            fail(case, f"differ {d!r}")
    m = rows["max error"][0]
    lsb, rest = m.split(" LSB at ")
    if not agrees(lsb, f["max_error"]["lsb"], 3) or rest != word_text(f["max_error"], ideal):
        fail(case, f"max error {m!r}, numpy {f['max_error']}")
    if not agrees(rows["rms error"][0].removesuffix(" LSB"), f["rms_error"], 3):
        fail(case, f"rms error {rows['rms error']}, numpy {f['rms_error']}")
    if not agrees(rows["SNR"][0].removesuffix(" dB"), f["snr_db"], 2):
        fail(case, f"SNR {rows['SNR']}, numpy {f['snr_db']}")
    if not agrees(rows["ENOB"][0].removesuffix(" bits"), f["enob"], 2):
        fail(case, f"ENOB {rows['ENOB']}, numpy {f['enob']}")
    listed = rows.get("largest" if ideal else "first", [])
    got = [line.rsplit(" (", 1)[0] for line in listed]
    if ideal:
        # Errors equal to some 1e-12 LSB may come in either order: the
        # words listed must be among numpy's largest, up to such ties.
        by_word = {word_text(w, ideal): w for w in f["all"]}
        tenth = f["first"][-1]["lsb"]
        mags = [by_word[g]["lsb"] if g in by_word else None for g in got]
        if len(got) != len(f["first"]) or None in mags or min(mags) < tenth - 1e-9 or \
                any(p < q - 1e-9 for p, q in zip(mags, mags[1:])):
            fail(case, f"listed {got}, numpy {[word_text(w, ideal) for w in f['first']]}")
        want_words = [by_word.get(g) for g in got]
    else:
        want = [word_text(w, ideal) for w in f["first"]]
        if got != want:
            fail(case, f"listed {got}, numpy {want}")
        want_words = f["first"]
    for line, w in zip(listed, want_words):
        if w is None or not agrees(line.rsplit(" (", 1)[1].removesuffix(" LSB)"), w["lsb"], 3):
            fail(case, f"listed error {line!r}")
    if hints is not None and rows.get("hint", []) != hints:
        fail(case, f"hints {rows.get('hint', [])}, want {hints}")
    if rows.get("verdict") != [verdict]:
        fail(case, f"verdict {rows.get('verdict')}")


def check_json(case, text, f, ideal, hints, verdict, files):
    # The numbers as printed, kept as text to compare their digits.
    j = json.loads(text, parse_float=str, parse_int=str, parse_constant=str)
    keys = ["files", "ideal", "points", "words"] + ([] if ideal else ["differ", "share"]) + \
        ["max_error", "rms_error", "snr_db", "enob", "first"] + (["largest"] if ideal else []) + \
        ["hints", "spectral", "verdict"]
    if list(j) != keys:
        fail(case, f"JSON keys {list(j)}")
        return
    if ideal and j["largest"] != j["first"]:
        fail(case, "JSON largest is not first")
    if j["files"] != files or j["points"] != str(f["points"]) or j["words"] != str(f["words"]):
        fail(case, "JSON files, points or words")
    if not ideal and (j["differ"] != str(f["differ"]) or not agrees(j["share"], f["share"], 2)):
        fail(case, "JSON differ or share")

    def same_word(got, w):
        e_ok = agrees(got["expected"], w["expected"], 3) if ideal else \
            got["expected"] == str(int(w["expected"]))
        return agrees(got["lsb"], w["lsb"], 3) and got["bin"] == str(w["bin"]) and \
            got["part"] == w["part"] and e_ok and got["actual"] == str(w["actual"])

    if not same_word(j["max_error"], f["max_error"]):
        fail(case, f"JSON max_error {j['max_error']}")
    if ideal:
        # As in the text, up to ties of some 1e-12 LSB.
        by_place = {(w["bin"], w["part"]): w for w in f["all"]}
        listed = [by_place.get((int(g["bin"]), g["part"])) for g in j["first"]]
        ok = len(listed) == len(f["first"]) and None not in listed and \
            all(same_word(g, w) for g, w in zip(j["first"], listed)) and \
            min(w["lsb"] for w in listed) >= f["first"][-1]["lsb"] - 1e-9
    else:
        ok = len(j["first"]) == len(f["first"]) and \
            all(same_word(g, w) for g, w in zip(j["first"], f["first"]))
    if not ok:
        fail(case, "JSON first")
    if not agrees(j["rms_error"], f["rms_error"], 3):
        fail(case, "JSON rms_error")
    for key in ("snr_db", "enob"):
        v = f[key]
        if np.isinf(v) and v > 0:
            if j[key] is not None:
                fail(case, f"JSON {key} {j[key]} for inf")
        elif not agrees(j[key], v, 2):
            fail(case, f"JSON {key} {j[key]}, numpy {v}")
    if (hints is not None and j["hints"] != hints) or j["verdict"] != verdict:
        fail(case, f"JSON hints or verdict {j['hints']} {j['verdict']}")


def rows_of(text):
    rows = {}
    label = None
    for line in text.splitlines():
        if line[:11].strip():
            label = line[:11].strip()
        rows.setdefault(label, []).append(line[11:])
    return rows


def run(case, folder, args, f, ideal, hints, status, files, sp):
    verdict = "pass" if status == 0 else "fail"
    p = subprocess.run([EXE] + args, cwd=folder, capture_output=True, text=True)
    if p.returncode != status or p.stderr:
        fail(case, f"status {p.returncode} (want {status}), stderr {p.stderr!r}")
        return
    check_text(case, p.stdout, f, ideal, hints, verdict)
    text = p.stdout
    p = subprocess.run([EXE, "--json"] + args, cwd=folder, capture_output=True, text=True)
    if p.returncode != status:
        fail(case, f"--json status {p.returncode}")
        return
    check_json(case, p.stdout, f, ideal, hints, verdict, files)
    check_spectral(case, rows_of(text), json.loads(p.stdout, parse_float=str, parse_int=str,
                                                   parse_constant=str), sp)


BITREV = "the actual output is in bit-reversed order: try --actual-order=bitrev"
SPREAD = "the error is spread evenly over the bins: rounding"
SWAP = "the real and imaginary parts are swapped"
CONJ = "the actual output is the conjugate: the imaginary part negated"
CONJ_REAL = ("the actual output is the conjugate (the imaginary part negated); "
             "for real input the same as mirrored bins")
MIRROR = ("the bins are mirrored, X[(N - k) mod N]: twiddles of the wrong sign, "
          "or an inverse transform")
LATE = "off by one bin: actual bin k + 1 holds expected bin k"
EARLY = "off by one bin: actual bin k holds expected bin k + 1"


def scaled(j):
    return f"the actual output is 2^{j} times the expected one: a different shift schedule (--shift)?"


HALF = "every word is within half an LSB of the ideal: rounded to nearest"


def bins_named(bins):
    shown = ", ".join(str(k) for k in bins[:8])
    return shown + (f" and {len(bins) - 8} more" if len(bins) > 8 else "")


def gain_hint(x, a, tone=False):
    """The least-squares gain, from numpy, as the hint names it; of a tone
    shrunk by a few LSB, with truncation toward zero, which one tone cannot
    tell from it."""
    g = float(np.sum((a * np.conj(x)).real) / np.sum(np.abs(x) ** 2))
    alike = ("truncation toward zero (C's /; fftref --round=zero), which shrinks a spectrum of a "
             "few tones so too (noise tells them apart), or " if tone else "")
    return f"the actual output is {g:.4f} times the expected one: {alike}a gain that is no power of two"


def truncated_hint(x, a):
    e = np.concatenate([(a - x).real, (a - x).imag])
    dc = (a - x)[0]
    d = dc.real if abs(dc.real) >= abs(dc.imag) else dc.imag
    return f"truncated: the mean error is {np.mean(e):+.2f} LSB" + \
        (f", bin 0 off by {d:+.2f}" if abs(d) >= 1 else "") + \
        ": bits dropped (floor) where the ideal is rounded"


def main():
    rng = np.random.default_rng(20261223)

    def signal(n, width, real=False):
        top = 1 << (width - 1)
        t = np.arange(n)
        x = 0.4 * top * np.cos(2 * np.pi * 5 * t / n) + 0.3 * top * np.sin(2 * np.pi * 17 * t / n)
        x = x + rng.uniform(-0.1, 0.1, n) * top
        if not real:
            x = x + 1j * (0.2 * top * np.cos(2 * np.pi * 9 * t / n + 0.3) +
                          rng.uniform(-0.1, 0.1, n) * top)
        return np.clip(np.round(x.real), -top, top - 1) + \
            1j * np.clip(np.round(x.imag), -top, top - 1)

    def reference(x, d):
        """A rounded transform, as a fixed-point FFT's reference: the
        expected words."""
        y = np.fft.fft(x) / d
        return np.round(y.real) + 1j * np.round(y.imag)

    def noisy(y, share):
        e = rng.choice([-1, 1], size=(2, len(y))) * (rng.uniform(size=(2, len(y))) < share)
        return y + e[0] + 1j * e[1]

    cases = []

    def add(name, x, a, hints, status, opts=(), width=16, fmt="hex", interlaced=False,
            order=None, ideal=None, window=None):
        cases.append(dict(name=name, x=x, a=a, hints=hints, status=status, opts=list(opts),
                          width=width, fmt=fmt, interlaced=interlaced, order=order, ideal=ideal,
                          window=window))

    for n in (256, 64):
        x = reference(signal(n, 16), n)
        add(f"bit-exact {n}", x, x.copy(), [], 0)
    y = reference(signal(1024, 16), 1024)
    add("bit-exact, dec, interlaced", y, y.copy(), [], 0, fmt="dec", interlaced=True)
    add("one bin late", y, np.roll(y, 1), [LATE], 1)
    add("one bin early", y, np.roll(y, -1), [EARLY], 1)
    rev = bitrev(1024)
    add("bit-reversed", y, y[rev], [BITREV], 1)
    add("bit-reversed, read so", y, y.copy(), [], 0, order=rev, opts=["--actual-order=bitrev"])
    add("scaled by 2", y, noisy(2 * y, 0.5), [scaled(1)], 1)
    add("scaled by 1/4", y, np.round(y.real / 4) + 1j * np.round(y.imag / 4), [scaled(-2)], 1)
    add("swapped", y, y.imag + 1j * y.real, [SWAP], 1)
    add("conjugated", y, np.conj(y), [CONJ], 1)
    yr = reference(signal(512, 16, real=True), 512)
    add("conjugated, real input", yr, np.conj(yr), [CONJ_REAL, MIRROR], 1)
    add("mirrored", y, y[(-np.arange(1024)) % 1024], [MIRROR], 1)
    rough = noisy(y, 0.3)
    add("noisy", y, rough, [SPREAD], 1)
    add("noisy within 1 LSB", y, rough, [SPREAD], 0, opts=["--tolerance=1"])
    add("noisy, SNR too low", y, rough, [SPREAD], 1, opts=["--tolerance=1", "--min-snr=90"])
    y24 = reference(signal(4096, 24), 4096)
    wrapped = y24.copy()
    wrapped.real[[100, 2000]] += 1 << 20
    add("24-bit, two bins off by 2^20", y24, wrapped,
        ["no known mistake fits: the error, up to 1048576.000 LSB, sits in 2 of 4096 bins, "
         "beyond rounding's reach"], 1, width=24)
    # A 24-bit reference that saturates its loudest bins, and a device that
    # wraps them around instead; and the other way round.
    loud = np.round(6 * y24.real) + 1j * np.round(6 * y24.imag)
    top = (1 << 23) - 1
    sat = np.clip(loud.real, -top - 1, top) + 1j * np.clip(loud.imag, -top - 1, top)
    wrap = ((loud.real + (1 << 23)) % (1 << 24) - (1 << 23)) + \
        1j * ((loud.imag + (1 << 23)) % (1 << 24) - (1 << 23))
    over = sorted({int(k) for k in np.flatnonzero((sat != wrap))})
    add("24-bit, saturated against wrapped", sat, wrap,
        [f"overflow: the actual words of {len(over)} of 4096 bins ({bins_named(over)}) wrapped "
         "around, signs flipped at full scale"], 1, width=24)
    add("24-bit, wrapped against saturated", wrap, sat,
        [f"saturation: the actual output sits at full scale in {len(over)} of 4096 bins "
         f"({bins_named(over)})"], 1, width=24)
    dead = np.zeros(1024) + 0j
    add("dead", y, dead, ["the actual output is dead: every word is 0"], 1)
    shuffled = y[np.random.default_rng(5).permutation(1024)]
    add("shuffled bins", y, shuffled,
        ["no known mistake fits: the error power is the signal power or more (an SNR at or "
         "below 0 dB)"], 1)

    # Against the ideal transform of the input: unrounded expected values.
    xin = signal(1024, 16)
    ideal = np.fft.fft(xin) / 1024
    rounded = np.round(ideal.real) + 1j * np.round(ideal.imag)
    add("ideal, rounded output", ideal, rounded, [HALF], 0, opts=["--tolerance=0.5"],
        ideal=(xin, []))
    # With no --tolerance the ideal rounded passes, a word one LSB off fails.
    add("ideal, rounded output, no tolerance", ideal, rounded, [HALF], 0, ideal=(xin, []))
    off = rounded.copy()
    off.real[77] += 1 if rounded.real[77] >= ideal.real[77] else -1
    add("ideal, one word one LSB off", ideal, off, [SPREAD], 1, ideal=(xin, []))
    # A gain of 0.999 (a divide by 32767 for 32768 a stage, say) on tones,
    # and truncation, against the ideal.
    tones = np.round(12000 * np.cos(2 * np.pi * 33 * np.arange(1024) / 1024 + 0.4))
    ideal_t = np.fft.fft(tones) / 1024
    gained = np.round(0.999 * ideal_t.real) + 1j * np.round(0.999 * ideal_t.imag)
    add("ideal, a gain of 0.999", ideal_t, gained, [gain_hint(ideal_t, gained, tone=True)], 1,
        ideal=(tones, []))
    floored = np.floor(ideal.real) + 1j * np.floor(ideal.imag)
    add("ideal, truncated", ideal, floored, [truncated_hint(ideal, floored)], 1,
        ideal=(xin, []))
    # A saturating FFT: two shifts short, its loudest bins clipped at full
    # scale.
    xin3 = signal(512, 16, real=True)
    ideal3 = np.fft.fft(xin3) / 2 ** 6  # --shift=011101110: 2^6
    clipped = np.clip(np.round(ideal3.real), -32768, 32767) + \
        1j * np.clip(np.round(ideal3.imag), -32768, 32767)
    pegged = sorted({int(k) for k in np.flatnonzero((np.abs(clipped.real) >= 32767) |
                                                       (np.abs(clipped.imag) >= 32767))})
    add("saturated", ideal3, clipped,
        [f"saturation: the actual output sits at full scale in {len(pegged)} of 512 bins "
         f"({bins_named(pegged)})"], 1,
        opts=["--shift=011101110", "--tolerance=0.5"], ideal=(xin3, []))
    # Wrapped at the rails: two shifts short, the loudest bins of complex
    # input beyond 16 bits wrap around.
    xin4 = signal(512, 16)
    ideal4 = np.fft.fft(xin4) / 2 ** 6
    near4 = np.round(ideal4.real) + 1j * np.round(ideal4.imag)
    wrapped16 = ((near4.real + 32768) % 65536 - 32768) + \
        1j * ((near4.imag + 32768) % 65536 - 32768)
    over16 = sorted({int(k) for k in np.flatnonzero(wrapped16 != near4)})
    add("wrapped", ideal4, wrapped16,
        [f"overflow: the actual words of {len(over16)} of 512 bins ({bins_named(over16)}) "
         "wrapped around, errors near 2^16"], 1,
        opts=["--shift=011101110", "--tolerance=0.5"], ideal=(xin4, []))
    xin2 = signal(256, 12)
    ideal2 = np.fft.ifft(xin2) * 256 / 2 ** 5  # --shift=00101111: 2^5
    out2 = noisy(np.round(ideal2.real) + 1j * np.round(ideal2.imag), 0.4)
    add("ideal, inverse, a shift schedule, bin", ideal2, out2, [SPREAD], 1,
        opts=["--tolerance=1.5", "--min-snr=99", "--shift=00101111", "--inverse"],
        fmt="bin", width=16, ideal=(xin2, ["--input-format=dec", "--input-width=12"]))

    # Spectral figures: a coherent tone with harmonics and noise, two
    # tones, noise alone (no tone: no figures), tones that are not coherent
    # through windows, against the ideal and against words.
    t = np.arange(1024)
    distorted = 20000 * np.cos(2 * np.pi * 37 * t / 1024 + 0.2)
    distorted = distorted + 1e-6 * distorted ** 2 + 1e-11 * distorted ** 3
    xs = np.round(distorted + rng.normal(0, 3, 1024)) + 1j * np.round(rng.normal(0, 1, 1024))
    ideal_s = np.fft.fft(xs) / 1024
    out_s = np.round(ideal_s.real + rng.normal(0, 0.7, 1024)) + \
        1j * np.round(ideal_s.imag + rng.normal(0, 0.7, 1024))
    add("spectral, a tone with harmonics", ideal_s, out_s, None, 1, ideal=(xs, []))
    two = np.round(12000 * np.cos(2 * np.pi * 100 * t / 1024) +
                   3000 * np.sin(2 * np.pi * 229 * t / 1024) + rng.normal(0, 2, 1024)) + \
        1j * np.round(rng.normal(0, 1, 1024))
    ideal_2 = np.fft.fft(two) / 1024
    add("spectral, two tones, words", reference(two, 1024), noisy(reference(two, 1024), 0.4),
        [SPREAD], 1)
    add("spectral, two tones, ideal", ideal_2, np.round(ideal_2.real) + 1j * np.round(ideal_2.imag),
        [HALF], 0, ideal=(two, []))
    wn = np.round(rng.normal(0, 4000, 1024)) + 1j * np.round(rng.normal(0, 4000, 1024))
    ideal_n = np.fft.fft(wn) / 1024
    add("spectral, noise", ideal_n, np.floor(ideal_n.real) + 1j * np.floor(ideal_n.imag), None, 1,
        ideal=(wn, []))
    for window in ("hann", "blackman-harris", "flat-top", "hamming"):
        xw = np.round(window_of(window, 1024) * (16000 * np.cos(2 * np.pi * 91.37 * t / 1024) +
                                                 rng.normal(0, 1, 1024))) + \
            1j * np.round(rng.normal(0, 1, 1024))
        ideal_w = np.fft.fft(xw) / 1024
        out_w = np.round(ideal_w.real) + 1j * np.round(ideal_w.imag)
        out_w[3 * 91] += 40
        add(f"spectral, windowed {window}", ideal_w, out_w, None, 1, ideal=(xw, []),
            window=window)
    # The same tone with no window: measured through the window applied to
    # both spectra; and a coherent tone at bin 1, whose second harmonic is
    # beside it, is coherent still.
    xl = np.round(16000 * np.cos(2 * np.pi * 91.37 * t / 1024) + rng.normal(0, 1, 1024)) + \
        1j * np.round(rng.normal(0, 1, 1024))
    ideal_l = np.fft.fft(xl) / 1024
    out_l = np.round(ideal_l.real) + 1j * np.round(ideal_l.imag)
    out_l[3 * 91] += 40
    add("spectral, a tone not coherent, no window", ideal_l, out_l, None, 1, ideal=(xl, []))
    d1 = 20000 * np.cos(2 * np.pi * t / 1024)
    x1 = np.round(d1 + 2e-5 * d1 ** 2 + rng.normal(0, 1, 1024)) + 1j * np.round(rng.normal(0, 1, 1024))
    ideal_1 = np.fft.fft(x1) / 1024
    out_1 = np.round(ideal_1.real + rng.normal(0, 0.7, 1024)) + \
        1j * np.round(ideal_1.imag + rng.normal(0, 0.7, 1024))
    add("spectral, a coherent tone at bin 1", ideal_1, out_1, None, 1, ideal=(x1, []))

    assert len(cases) == 39, len(cases)
    with tempfile.TemporaryDirectory() as folder:
        for i, c in enumerate(cases):
            name = c["name"]
            a = c["a"]
            w, fmt = c["width"], c["fmt"]
            stored = a.copy()
            if c["order"] is not None:
                stored = a[c["order"]]  # the file in bit-reversed order
            args = c["opts"] + [f"--width={w}", f"--format={fmt}"]
            files = []
            if c["ideal"] is not None:
                xin, in_opts = c["ideal"]
                in_fmt = "dec" if "--input-format=dec" in in_opts else "hex"
                in_w = 12 if "--input-width=12" in in_opts else 16
                write_words(os.path.join(folder, f"in{i}.dat"), xin.real, in_w, in_fmt)
                write_words(os.path.join(folder, f"ii{i}.dat"), xin.imag, in_w, in_fmt, crlf=False)
                args += [f"--ideal=in{i}.dat", f"--imag=ii{i}.dat"] + in_opts
                files += [f"in{i}.dat", f"ii{i}.dat"]
            else:
                if c["interlaced"]:
                    both = np.empty(2 * len(a))
                    both[0::2], both[1::2] = c["x"].real, c["x"].imag
                    write_words(os.path.join(folder, f"e{i}.dat"), both, w, fmt)
                    files += [f"e{i}.dat"]
                else:
                    write_words(os.path.join(folder, f"er{i}.dat"), c["x"].real, w, fmt)
                    write_words(os.path.join(folder, f"ei{i}.dat"), c["x"].imag, w, fmt)
                    files += [f"er{i}.dat", f"ei{i}.dat"]
            if c["interlaced"]:
                both = np.empty(2 * len(a))
                both[0::2], both[1::2] = stored.real, stored.imag
                write_words(os.path.join(folder, f"a{i}.dat"), both, w, fmt)
                files += [f"a{i}.dat"]
                args.append("-i")
            else:
                write_words(os.path.join(folder, f"ar{i}.dat"), stored.real, w, fmt)
                write_words(os.path.join(folder, f"ai{i}.dat"), stored.imag, w, fmt)
                files += [f"ar{i}.dat", f"ai{i}.dat"]
            args += [f for f in files if not f.startswith("i")]
            f = expected_figures(c["x"], a, c["ideal"] is not None)
            window = c.get("window") or "none"
            if window != "none":
                args.append(f"--window={window}")
            sp = spectral_figures(c["x"], a, w, window)
            run(name, folder, args, f, c["ideal"] is not None, c["hints"], c["status"], files, sp)

    for line in failures:
        print(line)
    print(f"{len(cases) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
