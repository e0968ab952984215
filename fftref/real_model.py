"""fftref's real-input transforms written apart from it in Python integers:
the split stage (and the inverse's merge) around the complex datapath of
datapath_model.py, for the tests.

    cfg = parse(["--preset=cmsis-rfft-q15", "--inverse"])   # fftref's options
    res = run(cfg, words_re, words_im)
    res.re, res.im      # forward: the bins in the layout; inverse: the n real words, im None
    res.notes           # fftref's notes on standard error

REAL_PRESETS holds the real presets as option lists, REAL_SIZES the sizes
each library takes.  The split's coefficients are decided exactly where
sin and cos are rational, at 60 digits elsewhere."""

import math
from fractions import Fraction

import mpmath

import datapath_model as dm

mpmath.mp.dps = 60

SPLIT = ("split", "split-dc", "split-twiddle-width", "split-twiddle-scale", "split-twiddle-round",
         "split-twiddle-bias", "split-input-shift", "split-input-scale", "split-output-shift",
         "split-products", "split-product-shift", "split-round", "split-round-products")

_KISS_SPLIT = ["--real", "--split-twiddles=double", "--split-input-shift=1",
               "--split-input-scale=multiply", "--split-output-shift=0/1:floor,0"]


def _cmsis_split(q31):
    return (["--real", "--bins=full", "--inverse-bins=half", "--split=direct",
             "--split-dc=sum,formula", "--split-twiddle-round=half-away",
             "--split-output-shift=1/0,0", "--real-final-shift=-1",
             "--real-final-overflow=saturate"] +
            (["--split-products=each-term", "--split-round-products=half-up",
              "--split-product-shift=32"] if q31 else ["--split-product-shift=16"]))


REAL_PRESETS = {
    "kissfft-real-int16": dm.PRESETS["kissfft-int16"] + _KISS_SPLIT,
    "kissfft-real-int32": dm.PRESETS["kissfft-int32"] + ["--adder-width=32"] + _KISS_SPLIT,
    "cmsis-rfft-q15": dm.PRESETS["cmsis-cfft-q15"] + _cmsis_split(False),
    "cmsis-rfft-q31": dm.PRESETS["cmsis-cfft-q31"] + _cmsis_split(True),
}

REAL_SIZES = {
    "kissfft-real-int16": [2 ** k for k in range(1, 25)],
    "kissfft-real-int32": [2 ** k for k in range(1, 25)],
    # and every even size of KISS FFT's other radices (kissfft_sizes below)
    "cmsis-rfft-q15": [2 ** k for k in range(5, 14)],
    "cmsis-rfft-q31": [2 ** k for k in range(5, 14)],
}


def parse(args):
    """The options: the complex datapath's config (datapath_model) and the
    split's, each --split value taken for the direction of --inverse."""
    expanded = []
    for a in args:
        if a.startswith("--preset="):
            expanded = (REAL_PRESETS.get(a[9:]) or dm.PRESETS[a[9:]]) + expanded
        else:
            expanded.append(a)
    given = {}
    for a in expanded:
        name, eq, val = a[2:].partition("=")
        given[name] = val if eq else True
    cfg = dm.parse([a for a in expanded if a[2:].partition("=")[0] not in SPLIT])
    inv = cfg["inverse"]

    def one(name, default):
        v = given.get(name, default)
        if v is None:
            return None
        parts = str(v).split(",")
        return parts[-1] if inv and len(parts) == 2 else parts[0]

    def last(lst):
        return lst.split(",")[-1].strip("[]*")

    s = {"layout": given.get("inverse-bins", given.get("bins", "half")) if inv
         else given.get("bins", "half")}
    s["form"] = one("split", "butterfly")
    s["dc"] = one("split-dc", "sum")
    s["T"] = int(one("split-twiddle-width", None) or last(given.get("twiddle-width", "16")))
    s["scale"] = one("split-twiddle-scale", None) or cfg["twiddle-scale"]
    s["tw-round"] = one("split-twiddle-round", None) or cfg["twiddle-round"]
    s["bias"] = Fraction(one("split-twiddle-bias", "0"))
    s["double"] = given.get("split-twiddles") == "double"
    rnd = one("split-round", None) or last(given.get("round", "half-up"))

    def shift(text, default_rule):
        val, _, rule = text.partition(":")
        k0, _, kt = val.partition("/")
        return int(k0), int(kt or k0), rule or default_rule

    s["in"] = shift(one("split-input-shift", "0"), rnd)
    s["multiply"] = one("split-input-scale", "shift") == "multiply"
    out = one("split-output-shift", None)
    s["out-from-shift"] = out is None
    s["out"] = shift(out or "0", rnd)
    s["products"] = one("split-products", "sum")
    s["P"] = int(one("split-product-shift", None) or
                 s["T"] - (2 if s["scale"] == "half" else 1))
    s["round"] = rnd
    s["round-products"] = one("split-round-products", None) or rnd
    s["final"] = int(given.get("real-final-shift", 0))
    s["final-overflow"] = given.get("real-final-overflow", cfg["overflow"])
    cfg["split"] = s
    cfg["args"] = expanded
    return cfg


def _value(k, n, part, u, v, d, s):
    """The stored integer of S (u + v x) / d + bias, x = cos or sin of 2 pi k / n, by
    the split's convention, saturated to T bits."""
    T = s["T"]
    scale = dm.twiddle_scale(s["scale"], T)
    c, sn = dm.exact_cos_sin(k, n)
    x = c if part == "cos" else sn
    if x is None:
        ang = 2 * mpmath.pi * k / n
        x = mpmath.cos(ang) if part == "cos" else mpmath.sin(ang)
        val = scale * (u + v * x) / d + mpmath.mpf(s["bias"].numerator) / s["bias"].denominator
        q = int(mpmath.floor(val + (0 if s["tw-round"] == "floor" else mpmath.mpf(1) / 2)))
    else:
        val = Fraction(scale) * (u + v * x) / d + s["bias"]
        fl = val.numerator // val.denominator
        frac = val - fl
        half = Fraction(1, 2)
        if s["tw-round"] == "floor" or frac == 0:
            q = fl
        elif frac != half:
            q = fl + (frac > half)
        elif s["tw-round"] == "half-up":
            q = fl + 1
        elif s["tw-round"] == "half-away":
            q = fl + 1 if val > 0 else fl
        else:
            q = fl + (fl & 1)
    top = 1 << (T - 1)
    return max(-top, min(top - 1, q))


def _double(k, n, part, s, inv):
    """The part as kiss_fftr_alloc computes it, in Python's doubles: the
    phase -pi (k / (n/2) + 1/2) (the inverse's +), cos or sin of it, times
    the scale, the rounding of that double (halves: floor(y + 1/2))."""
    phase = -math.pi * (k / (n // 2) + 0.5)
    if inv:
        phase = -phase
    y = dm.twiddle_scale(s["scale"], s["T"]) * (math.cos(phase) if part == "cos"
                                                 else math.sin(phase))
    r = s["tw-round"]
    q = math.floor(y + 0.5) if r not in ("floor", "ceiling", "zero", "away") else \
        {"floor": math.floor, "ceiling": math.ceil, "zero": math.trunc,
         "away": lambda v: math.floor(v) if v < 0 else math.ceil(v)}[r](y)
    if r not in ("floor", "ceiling", "zero", "away", "half-up") and y - math.floor(y) == 0.5:
        f = math.floor(y)
        q = {"half-down": f, "even": f + (f & 1), "half-away": f + 1 if y > 0 else f,
             "half-zero": f if y > 0 else f + 1}[r]
    top = 1 << (s["T"] - 1)
    return max(-top, min(top - 1, int(q)))


def coefficients(s, n, inv):
    """[(c, t)] of k = 0 ... n/2: S = -i W^k = (-sin, -cos), or A = ((1 - sin)/2,
    -cos/2) then B = ((1 + sin)/2, cos/2); the merge's are the conjugates'."""
    g = -1 if inv else 1
    h = n // 2
    if s["form"] == "butterfly" and s["double"]:
        return [(_double(k, n, "cos", s, inv), _double(k, n, "sin", s, inv))
                for k in range(h + 1)]
    if s["form"] == "butterfly":
        return [(_value(k, n, "sin", 0, -1, 1, s), _value(k, n, "cos", 0, -g, 1, s))
                for k in range(h + 1)]
    a = [(_value(k, n, "sin", 1, -1, 2, s), _value(k, n, "cos", 0, -g, 2, s))
         for k in range(h + 1)]
    b = [(_value(k, n, "sin", 1, 1, 2, s), _value(k, n, "cos", 0, g, 2, s)) for k in range(h + 1)]
    return a + b


class _Machine:
    def __init__(self, cfg, width_in, width):
        self.cfg, self.s = cfg, cfg["split"]
        self.win, self.w = width_in, width
        self.brought = 0

    def fit(self, v, w=None, rule=None):
        w = w or self.w
        rule = rule or self.cfg["overflow"]
        lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
        if lo <= v <= hi:
            return v
        self.brought += 1
        if rule == "wrap":
            return dm.sext(v, w)
        return max(lo, min(hi, v))

    def add(self, v):
        A = self.cfg["adder-width"]
        return dm.sext(v, A) if A else v

    def scaled(self, v):
        k, _, rule = self.s["in"]
        if self.s["multiply"]:
            m = ((1 << (self.win - 1)) - 1) >> k
            return dm.shift_round(v * m, self.win - 1, rule)
        return dm.shift_round(v, k, rule) if k >= 0 else v << -k

    def shifted(self, v, k, rule):
        return dm.shift_round(v, k, rule) if k >= 0 else v << -k

    def products(self, terms):
        """The rounded sum of the signed products [(sign, x, y)]."""
        P, rule = self.s["P"], self.s["round-products"]
        kind = self.s["products"]
        if kind == "sum":
            return dm.shift_round(sum(g * x * y for g, x, y in terms), P, rule)
        total = None
        for g, x, y in terms:
            t = g * dm.shift_round(x * y, P, rule) if kind == "each" else \
                dm.shift_round(g * x * y, P, rule)
            total = t if total is None else self.add(total + t)
        return total


def _split(cfg, n, zr, zi, width_in, width):
    """The split (forward) or the merge (inverse) over zr, zi."""
    s = cfg["split"]
    inv = cfg["inverse"]
    m = _Machine(cfg, width_in, width)
    h = n // 2
    co = coefficients(s, n, inv)
    count = h if inv else h + 1
    out = [None] * count
    k0, kt, rule = s["out"]

    def at(k):
        i = k if inv else k % h
        return zr[i], zi[i]

    def butterfly(k, sh):
        ar, ai = at(k)
        br, bi = at(h - k)
        a = (m.scaled(ar), m.scaled(ai))
        b = (m.scaled(br), m.scaled(m.fit(-bi, width_in)))
        e = (m.fit(m.add(a[0] + b[0])), m.fit(m.add(a[1] + b[1])))
        d = (m.fit(m.add(a[0] - b[0])), m.fit(m.add(a[1] - b[1])))
        c, t = co[k]
        tw = (m.fit(m.products([(1, d[0], c), (-1, d[1], t)])),
              m.fit(m.products([(1, d[0], t), (1, d[1], c)])))
        out[k] = (m.fit(m.shifted(m.add(e[0] + tw[0]), sh, rule)),
                  m.fit(m.shifted(m.add(e[1] + tw[1]), sh, rule)))
        if h - k < count:
            out[h - k] = (m.fit(m.shifted(m.add(e[0] - tw[0]), sh, rule)),
                          m.fit(m.shifted(m.add(tw[1] - e[1]), sh, rule)))

    def direct(k, sh):
        ar, ai = at(k)
        br, bi = at(h - k)
        a = (m.scaled(ar), m.scaled(ai))
        b = (m.scaled(br), -m.scaled(bi))
        (ac, at_), (bc, bt) = co[k], co[h + 1 + k]
        re = m.products([(1, a[0], ac), (-1, a[1], at_), (1, b[0], bc), (-1, b[1], bt)])
        im = m.products([(1, a[0], at_), (1, a[1], ac), (1, b[0], bt), (1, b[1], bc)])
        out[k] = (m.fit(m.shifted(re, sh, rule)), m.fit(m.shifted(im, sh, rule)))

    if s["dc"] == "sum":
        if not inv:
            a = (m.scaled(zr[0]), m.scaled(zi[0]))
            out[0] = (m.fit(m.shifted(m.add(a[0] + a[1]), k0, rule)), 0)
            out[h] = (m.fit(m.shifted(m.add(a[0] - a[1]), k0, rule)), 0)
        else:
            su = m.scaled(m.fit(m.add(zr[0] + zr[h]), width_in))
            di = m.scaled(m.fit(m.add(zr[0] - zr[h]), width_in))
            out[0] = (m.fit(m.shifted(su, k0, rule)), m.fit(m.shifted(di, k0, rule)))
    elif s["form"] == "butterfly":
        butterfly(0, k0)
    else:
        direct(0, k0)
        if not inv:
            direct(h, k0)
    if s["form"] == "butterfly":
        for k in range(1, h // 2 + 1):
            butterfly(k, kt)
    else:
        for k in range(1, h):
            direct(k, kt)
    return out, m.brought


class Result:
    pass


def run(cfg, wr, wi, files_dir=None):
    """The transform of the input words (forward: n real words; inverse: the
    bins in the layout) as fftref computes it."""
    s = cfg["split"]
    inv = cfg["inverse"]
    res = Result()
    res.notes = ""
    verb = {"wrap": "wrapped", "saturate": "saturated"}
    if not inv:
        n = len(wr)
    else:
        n = {"half": 2 * (len(wr) - 1), "full": len(wr), "packed": 2 * len(wr)}[s["layout"]]
    h = n // 2
    schedule = None
    if cfg["from-shift"] and s["out-from-shift"] and cfg["shift"] not in (None, "none"):
        schedule = 1 if cfg["shift"] == "all" else int(cfg["shift"][-1])
    if s["out-from-shift"] and cfg["from-shift"]:
        last = schedule if schedule is not None else 0
        s["out"] = (last, last, s["round"])
    # The complex part of h points, its own shifts the schedule's but the last.
    ccfg = dict(cfg)
    if cfg["from-shift"] and cfg["shift"] not in (None, "all", "none"):
        ccfg["shift"] = cfg["shift"][:-1]

    def complex_part(zr, zi):
        if h == 1:
            if "--input-scale=multiply" in cfg["args"] or "--input-scale=radix" in cfg["args"]:
                w = cfg["width"]
                m = (1 << (w - 1)) - 1
                return ([dm.shift_round(zr[0] * m, w - 1, last_round)],
                        [dm.shift_round(zi[0] * m, w - 1, last_round)], w, "")
            return zr, zi, cfg["width"], ""
        r = dm.run(ccfg, zr, zi, files_dir)
        return r.re, r.im, r.widths[-1], dm.notes(ccfg, r)

    last_round = cfg["args"] and next((a.split("=")[1].split(",")[0].strip("[]*")
                                       for a in cfg["args"] if a.startswith("--round=")),
                                      "half-up")
    if not inv:
        zr, zi, w, notes = complex_part(wr[0::2], wr[1::2])
        out, brought = _split(cfg, n, zr, zi, w, w)
        m = _Machine(cfg, w, w)
        words = {"half": h + 1, "full": n, "packed": h}[s["layout"]]
        bins = [out[k] if k <= h else (out[n - k][0], m.fit(-out[n - k][1]))
                for k in range(words)]
        if s["layout"] == "packed":
            bins[0] = (bins[0][0], out[h][0])
        brought += m.brought
        res.re = [b[0] for b in bins]
        res.im = [b[1] for b in bins]
        res.notes = notes + ("fftref: the split: %d values %s\n" %
                             (brought, verb[cfg["overflow"]]) if brought else "")
        return res
    # Inverse: the bins 0 ... n/2 of the layout, merged.
    br = (wr + [0] * (h + 1))[:h + 1]
    bi = (wi + [0] * (h + 1))[:h + 1]
    if s["layout"] == "packed":
        br[h], bi[h], bi[0] = wi[0], 0, 0
    out, brought = _split(cfg, n, br, bi, cfg["width"], cfg["width"])
    zr, zi, w, notes = complex_part([v[0] for v in out], [v[1] for v in out])
    m = _Machine(cfg, w, w)
    x = []
    for a, b in zip(zr, zi):
        x += [a, b]
    x = [m.fit(m.shifted(v, s["final"], s["round"]), w, s["final-overflow"]) if s["final"]
         else v for v in x]
    res.re, res.im = x, None
    res.notes = ("fftref: the split: %d values %s\n" % (brought, verb[cfg["overflow"]])
                 if brought else "") + notes + \
        ("fftref: the output's shift: %d values %s\n" % (m.brought, verb[s["final-overflow"]])
         if m.brought else "")
    return res
