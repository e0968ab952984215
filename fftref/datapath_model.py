"""The fixed model's generic datapath and its presets, written apart from
fftref in Python integers (exact at every width), for the tests:

    cfg = parse(["--preset=cmsis-cfft-q15", "--inverse"])   # fftref's options
    res = run(cfg, xr, xi, files_dir)
    res.re, res.im            # the output words, in --output-order
    res.stages                # [(re, im)]: the input as held, then after each stage
    res.counts                # per stage [outputs, inner, adders]; res.final: the final shift's
    res.refused               # --overflow=error: the stage that overflowed (len + 1: final)

The twiddles of the computed conventions come from quantise (fractions where
cos and sin are rational, mpmath at 60 digits elsewhere).  PRESETS holds the
presets as option lists, SIZES the sizes each library takes."""

import os
from fractions import Fraction
from math import gcd

import mpmath

mpmath.mp.dps = 60

# ---------------------------------------------------------------------------
# Twiddles by convention, exactly.
# ---------------------------------------------------------------------------

_RATIONAL_COS = {0: Fraction(1), 2: Fraction(1, 2), 3: Fraction(0), 4: Fraction(-1, 2),
                 6: Fraction(-1), 8: Fraction(-1, 2), 9: Fraction(0), 10: Fraction(1, 2)}


def _cos_turn(num, den):
    """cos(2 pi num/den), num/den reduced, where it is rational (Niven: 0,
    +-1/2, +-1), else None."""
    if 12 % den:
        return None
    return _RATIONAL_COS.get(12 * num // den % 12)


def exact_cos_sin(k, n):
    k %= n
    g = gcd(k, n)
    num, den = k // g, n // g
    n2, d2 = (4 * num - den) % (4 * den), 4 * den  # sin x = cos(x - 1/4 turn)
    g2 = gcd(n2, d2)
    return _cos_turn(num, den), _cos_turn(n2 // g2, d2 // g2)


_MP = {}


def _mp_cos_sin(k, n):
    g = gcd(k, n)
    key = (k // g, n // g)
    if key not in _MP:
        ang = 2 * mpmath.pi * key[0] / key[1]
        _MP[key] = (mpmath.cos(ang), mpmath.sin(ang))
    return _MP[key]


def quantise(scale, k, n, part, rounding, bits, bias=Fraction(0), negate=False):
    """The integer of (-1 if negate) scale f(2 pi k / n) + bias, f = cos or
    sin, by rounding (floor | half-up | half-away | even), saturated to
    bits bits.  Irrational values are decided at 60 digits."""
    c, s = exact_cos_sin(k, n)
    ex = c if part == "cos" else s
    sign = -1 if negate else 1
    if ex is not None:
        v = Fraction(scale) * ex * sign + bias
        fl = v.numerator // v.denominator
        frac = v - fl
        half = Fraction(1, 2)
        if rounding == "floor" or frac == 0:
            q = fl
        elif frac != half:
            q = fl + (1 if frac > half else 0)
        elif rounding == "half-up":
            q = fl + 1
        elif rounding == "half-away":
            q = fl + 1 if v > 0 else fl
        else:
            q = fl + (fl & 1)
    else:
        mc, ms = _mp_cos_sin(k % n, n)
        v = mpmath.mpf(scale) * (mc if part == "cos" else ms) * sign + \
            mpmath.mpf(bias.numerator) / bias.denominator
        fl = int(mpmath.floor(v))
        frac = v - fl
        tiny = mpmath.mpf(10) ** -40
        if rounding == "floor":
            assert tiny < frac < 1 - tiny
            q = fl
        else:
            assert abs(frac - mpmath.mpf(0.5)) > tiny
            q = fl + (1 if frac > 0.5 else 0)
    return min(max(q, -(1 << (bits - 1))), (1 << (bits - 1)) - 1)


def twiddle_scale(kind, bits):
    return {"max": (1 << (bits - 1)) - 1, "full": 1 << (bits - 1), "half": 1 << (bits - 2)}[kind]


_TW = {}


def computed_twiddle(conv, k, n):
    """The stored (c, t) of W_n^k = e^(-2 pi i k/n): c = Q(S cos), t =
    Q(-S sin) (sine minus) or Q(+S sin) (plus)."""
    k %= n
    g = gcd(k, n)
    key = (conv, k // g, n // g)
    if key not in _TW:
        bits, scale, rnd, bias, sine = conv
        sc = twiddle_scale(scale, bits)
        _TW[key] = (quantise(sc, k // g, n // g, "cos", rnd, bits, bias),
                    quantise(sc, k // g, n // g, "sin", rnd, bits, bias, negate=sine == "minus"))
    return _TW[key]


# ---------------------------------------------------------------------------
# Integers.
# ---------------------------------------------------------------------------

def sext(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


def shift_round(v, k, mode):
    """v shifted right by k bits rounded as mode; k < 0 shifts left."""
    if k == 0:
        return v
    if k < 0:
        return v << -k
    if mode == "floor":
        return v >> k
    if mode == "half-up":
        return (v + (1 << (k - 1))) >> k
    q, rest = v >> k, v & ((1 << k) - 1)
    half = 1 << (k - 1)
    return q + 1 if rest > half or (rest == half and q & 1) else q


# ---------------------------------------------------------------------------
# The options: fftref's command line.
# ---------------------------------------------------------------------------

OPTIONS = {
    "radix": ("2", {"2", "4"}),
    "radices": (None, "text"),
    "radix2-stage": ("first", {"first", "last"}),
    "decimation": ("time", {"time", "frequency"}),
    "memory-order": ("digitrev", {"digitrev", "bitrev"}),
    "output-order": ("natural", {"natural", "bitrev", "digitrev"}),
    "input-width": ("16", "int"),
    "width": (None, "int"),
    "stage-widths": (None, "list:int"),
    "adder-width": ("exact", "int-or-exact"),
    "twiddles": ("files", {"files", "computed"}),
    "twiddle-width": ("16", "list:int"),
    "twiddle-scale": ("max", {"max", "full", "half"}),
    "twiddle-round": ("half-away", {"floor", "half-up", "half-away", "even"}),
    "twiddle-bias": ("0", "fraction"),
    "twiddle-sine": ("minus", {"minus", "plus"}),
    "twiddle-tables": ("one", {"one", "per-stage"}),
    "twiddle-layout": (None, {"separate", "interlaced", "packed"}),
    "twiddle-format": ("hex", {"hex", "bin", "dec"}),
    "word": (None, "int"),
    "trivial-twiddles": ("multiply", "list:trivial"),
    "input-shift": ("0", "list:int"),
    "input-scale": ("shift", "list:scale"),
    "level-shift": ("0", "list:pair"),
    "output-shift": (None, "list:pair"),
    "shift": ("all", "text"),
    "final-shift": ("0", "list:int"),
    "round": ("half-up", "list:round"),
    "products": ("sum", "list:products"),
    "product-shift": (None, "list:int"),
    "round-products": (None, "list:round"),
    "overflow": ("saturate", {"saturate", "wrap", "error"}),
    "overflow-inner": ("none", {"none", "saturate", "wrap"}),
    "inverse": (False, "flag"),
    "interlaced": (False, "flag"),
}
ELEMS = {
    "trivial": {"multiply", "exact"},
    "scale": {"shift", "multiply", "radix"},
    "round": {"floor", "half-up", "even"},
    "products": {"sum", "each", "each-term", "fused"},
}


class OptionError(ValueError):
    pass


def parse_elem(text, elem):
    if elem == "int":
        return int(text)
    if elem == "pair":
        a, _, b = text.partition("/")
        return (int(a), int(b if b else a))
    if text not in ELEMS[elem]:
        raise OptionError("%r is not one of %s" % (text, "|".join(sorted(ELEMS[elem]))))
    return text


def parse_list(text, elem):
    """LIST := TERM (',' TERM)*; TERM := VALUE | VALUE '*' | '[' VALUE ']'."""
    bracket, terms = None, []
    for raw in text.split(","):
        if raw.startswith("[") and raw.endswith("]"):
            if bracket is not None:
                raise OptionError("two bracketed terms in %r" % text)
            bracket = parse_elem(raw[1:-1], elem)
        elif raw.endswith("*"):
            terms.append((parse_elem(raw[:-1], elem), True))
        else:
            terms.append((parse_elem(raw, elem), False))
    if sum(1 for _, s in terms if s) > 1:
        raise OptionError("more than one starred term in %r" % text)
    return bracket, terms


def resolve_list(parsed, is_r2, name):
    """Each stage's value: a bracketed term the radix-2 stage's of a radix-4
    transform (dropped where there is none); the others to the other stages
    in order: one unstarred term to all, else the starred term repeated to
    fill and the rest one a stage."""
    bracket, terms = parsed
    idx = [i for i, r2 in enumerate(is_r2) if not (r2 and bracket is not None)]
    out = [bracket if (r2 and bracket is not None) else None for r2 in is_r2]
    n = len(idx)
    if not n:
        return out
    if not terms:
        raise OptionError("--%s: no value" % name)
    if len(terms) == 1 and not terms[0][1]:
        vals = [terms[0][0]] * n
    else:
        star = [k for k, (_, s) in enumerate(terms) if s]
        fixed = len(terms) - len(star)
        if star:
            if n < fixed:
                raise OptionError("--%s: %d stages, fewer than its %d values" % (name, n, fixed))
            k = star[0]
            vals = [v for v, _ in terms[:k]] + [terms[k][0]] * (n - fixed) + \
                [v for v, _ in terms[k + 1:]]
        else:
            if n != fixed:
                raise OptionError("--%s: %d values for %d stages" % (name, fixed, n))
            vals = [v for v, _ in terms]
    for i, v in zip(idx, vals):
        out[i] = v
    return out


def parse(args):
    """fftref's options (a list of '--name=value' and '--flag'), --preset
    first and the others over it, into a config."""
    items = []
    for a in args:
        a = {"-i": "--interlaced", "-s": "--separate"}.get(a, a)
        name, eq, val = a[2:].partition("=")
        if name == "model":
            continue
        if name in ("separate", "interlaced"):
            items.append(("interlaced", name == "interlaced"))
            continue
        items.append((name, val if eq else True))
    given = dict(items)
    cfg_in = {}
    preset = given.pop("preset", None)
    if preset is not None:
        for a in PRESETS[preset]:
            name, _, val = a[2:].partition("=")
            if name != "model":
                cfg_in[name] = val
        if "shift" in given:
            cfg_in.pop("output-shift", None)
    cfg_in.update(given)
    cfg = {"preset": preset}
    for name, (default, kind) in OPTIONS.items():
        val = cfg_in.get(name, default)
        if kind == "flag":
            cfg[name] = bool(val)
        elif val is None:
            cfg[name] = None
        elif isinstance(kind, set):
            if val not in kind:
                raise OptionError("--%s=%s" % (name, val))
            cfg[name] = val
        elif kind == "int":
            cfg[name] = int(val)
        elif kind == "text":
            cfg[name] = val
        elif kind == "int-or-exact":
            cfg[name] = None if val == "exact" else int(val)
        elif kind == "fraction":
            cfg[name] = Fraction(val)
        else:
            cfg[name] = parse_list(str(val), kind.split(":")[1])
    if cfg["width"] is None:
        cfg["width"] = cfg["input-width"]
    if cfg["twiddle-layout"] is None:
        cfg["twiddle-layout"] = "interlaced" if cfg["interlaced"] else "separate"
    # The output shifts: --output-shift, or --shift's schedule.
    cfg["from-shift"] = cfg["output-shift"] is None or "shift" in given
    return cfg


# ---------------------------------------------------------------------------
# The plan: stages, radices, spans and every stage's values.
# ---------------------------------------------------------------------------

def plan(cfg, n):
    if n < 2 or n & (n - 1):
        raise OptionError("%d points" % n)
    log = n.bit_length() - 1
    if cfg["radices"] == "kissfft":
        # KISS FFT's factors of a power of two: 4s, then a 2 (the outermost
        # first): in execution order the 2 first.
        radices = ([2] if log % 2 else []) + [4] * (log // 2)
    elif cfg["radices"] is not None:
        raise OptionError("--radices=%s" % cfg["radices"])
    elif cfg["radix"] == "2":
        radices = [2] * log
    else:
        radices = [4] * (log // 2)
        if log % 2:
            radices = [2] + radices if cfg["radix2-stage"] == "first" else radices + [2]
    is_r2 = [r == 2 and (any(q != 2 for q in radices) or
                         (cfg["radices"] is None and cfg["radix"] == "4")) for r in radices]
    S = len(radices)
    dif = cfg["decimation"] == "frequency"
    spans = []
    m = n if dif else 1
    for r in radices:
        if dif:
            spans.append(m)
            m //= r
        else:
            m *= r
            spans.append(m)
    if cfg["from-shift"]:
        sh = cfg["shift"]
        out = parse_list({"all": "1", "none": "0"}.get(sh, ",".join(sh)), "pair")
    else:
        out = cfg["output-shift"]
    st = {"output-shift": resolve_list(out, is_r2, "output-shift")}
    for name in ("twiddle-width", "trivial-twiddles", "input-shift", "input-scale",
                 "level-shift", "round", "products"):
        st[name] = resolve_list(cfg[name], is_r2, name)
    st["stage-widths"] = resolve_list(cfg["stage-widths"], is_r2, "stage-widths") \
        if cfg["stage-widths"] else [cfg["width"]] * S
    st["round-products"] = resolve_list(cfg["round-products"], is_r2, "round-products") \
        if cfg["round-products"] else list(st["round"])
    if cfg["product-shift"]:
        st["product-shift"] = resolve_list(cfg["product-shift"], is_r2, "product-shift")
    else:
        st["product-shift"] = [t - (2 if cfg["twiddle-scale"] == "half" else 1)
                               for t in st["twiddle-width"]]
    fb, fterms = cfg["final-shift"]
    final = fb if (fb is not None and any(is_r2)) else (fterms[0][0] if fterms else 0)
    stages = []
    for i in range(S):
        s = {k: v[i] for k, v in st.items()}
        s.update(radix=radices[i], span=spans[i], r2=is_r2[i])
        s["exact"] = s["trivial-twiddles"] == "exact"
        s["multiplier"] = not (s["exact"] and s["span"] <= 4)
        if s["products"] == "fused" and not dif and s["radix"] == 4 and \
                s["level-shift"] != (0, 0):
            raise OptionError("fused products with a level shift")
        stages.append(s)
    return stages, final


def slot_perm(r, order):
    return [0, 2, 1, 3] if r == 4 and order == "bitrev" else list(range(r))


def positions(radices_exec, dif, order):
    """pos[k]: where the datapath holds bin k (in frequency, at the end) or
    input k (in time, at the start)."""
    def rec(rads):
        if not rads:
            return [0]
        r, rest = (rads[0], rads[1:]) if dif else (rads[-1], rads[:-1])
        sub = rec(rest)
        m = len(sub)
        perm = slot_perm(r, order)
        return [perm[k % r] * m + sub[k // r] for k in range(m * r)]
    return rec(list(radices_exec))


# ---------------------------------------------------------------------------
# Twiddle sources.
# ---------------------------------------------------------------------------

def _read_words(path, bits, fmt):
    out = []
    with open(path, newline="") as f:
        for line in f.read().replace("\r\n", "\n").split("\n"):
            line = line.split("//")[0].strip()
            if line:
                out.append(sext(int(line, {"hex": 16, "bin": 2, "dec": 10}[fmt]), bits))
    return out


def _read_pairs(cfg, base, bits, count, files_dir):
    fmt, lay = cfg["twiddle-format"], cfg["twiddle-layout"]
    word = cfg["word"] if cfg["word"] is not None else max(24, bits)
    j = lambda name: os.path.join(files_dir or ".", name)
    name = ("twids" if base == "twid" else base) + ".dat"
    if lay == "packed":
        vals = [(sext(v >> bits, bits), sext(v, bits)) for v in _read_words(j(name), 2 * bits, fmt)]
    elif lay == "interlaced":
        w = _read_words(j(name), word, fmt)
        vals = [(a >> (word - bits), b >> (word - bits)) for a, b in zip(w[0::2], w[1::2])]
    else:
        c = _read_words(j(base + "_real.dat"), word, fmt)
        d = _read_words(j(base + "_imag.dat"), word, fmt)
        vals = [(a >> (word - bits), b >> (word - bits)) for a, b in zip(c, d)]
    if len(vals) != count:
        raise OptionError("%s: %d twiddles, %d needed" % (base, len(vals), count))
    return vals


def twiddle_source(cfg, n, stages, files_dir):
    """tw(stage index, exponent) -> the stored (c, t) of W_span^e."""
    if cfg["twiddles"] == "computed":
        def tw(i, e):
            s = stages[i]
            conv = (s["twiddle-width"], cfg["twiddle-scale"], cfg["twiddle-round"],
                    cfg["twiddle-bias"], cfg["twiddle-sine"])
            return computed_twiddle(conv, e, s["span"])
        return tw
    if cfg["twiddle-tables"] == "one":
        bits = stages[0]["twiddle-width"]
        count = 3 * n // 4 if any(s["radix"] == 4 for s in stages) else n // 2
        table = _read_pairs(cfg, "twid", bits, count, files_dir)
        return lambda i, e: table[e * (n // stages[i]["span"])]
    tables = {}
    for i, s in enumerate(stages):
        if not s["multiplier"]:
            continue
        r, h = s["radix"], s["span"] // s["radix"]
        order = [(q, j) for j in range(h) for q in range(1, r)]
        vals = _read_pairs(cfg, "twid_stage%d" % (i + 1), s["twiddle-width"], len(order),
                           files_dir)
        tables[i] = dict(zip(order, vals))
    return lambda i, e, q=None, j=None: tables[i][(q, j)]


# ---------------------------------------------------------------------------
# The engine.
# ---------------------------------------------------------------------------

class Result:
    pass


def run(cfg, xr, xi, files_dir=None):
    n = len(xr)
    stages, final = plan(cfg, n)
    dif = cfg["decimation"] == "frequency"
    inv = cfg["inverse"]
    order = cfg["memory-order"]
    radices = [s["radix"] for s in stages]
    tw = twiddle_source(cfg, n, stages, files_dir)
    per_stage = cfg["twiddles"] == "files" and cfg["twiddle-tables"] == "per-stage"
    A = cfg["adder-width"]
    over_out, over_in = cfg["overflow"], cfg["overflow-inner"]
    g = 1 if (cfg["twiddle-sine"] == "minus") != inv else -1
    res = Result()
    res.counts, res.final, res.refused = [], [0, 0, 0], 0
    res.widths = [cfg["width"]] + [s["stage-widths"] for s in stages]
    cnt = [0, 0, 0]

    def add(v):
        if A and not -(1 << (A - 1)) <= v < (1 << (A - 1)):
            cnt[2] += 1
            return sext(v, A)
        return v

    pos = positions(radices, dif, order)
    re, im = [0] * n, [0] * n
    if dif:
        re, im = list(xr), list(xi)
    else:
        for k in range(n):
            re[pos[k]], im[pos[k]] = xr[k], xi[k]
    res.stages = [(list(re), list(im))]
    w_prev = cfg["width"]

    for si, s in enumerate(stages):
        r, span = s["radix"], s["span"]
        h = span // r
        w = s["stage-widths"]
        lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
        cnt = [0, 0, 0]

        def bring(v, rule, which):
            if lo <= v <= hi or rule == "none":
                return v
            cnt[which] += 1
            return sext(v, w) if rule == "wrap" else (lo if v < lo else hi)

        def O(v):
            return bring(v, "saturate" if over_out == "error" else over_out, 0)

        def Oi(v):
            return bring(v, over_in, 1)

        rnd, rp = s["round"], s["round-products"]
        P, mode = s["product-shift"], s["products"]
        ins, insc = s["input-shift"], s["input-scale"]
        b0, bk = s["level-shift"] if r == 4 else (0, 0)
        o0, ok = s["output-shift"]
        mult = s["multiplier"]
        perm = slot_perm(r, order)
        M = (((1 << (w_prev - 1)) - 1) // (r if insc == "radix" else 1)) >> ins \
            if insc in ("multiply", "radix") else None

        def scale_in(v):
            if insc in ("multiply", "radix"):
                return shift_round(v * M, w_prev - 1, rnd)
            if ins == 0:
                return v
            return shift_round(v, ins, rnd)

        def times(x, q, j):
            """x times W_span^(q j) (the inverse: its conjugate); returns
            (value, bits still to drop)."""
            xr_, xi_ = x
            e = q * j
            if s["exact"] and (4 * e) % span == 0:
                quarter = 4 * e // span % 4
                if quarter == 0:
                    p = (xr_, xi_)
                elif quarter == 2:
                    p = (-xr_, -xi_)
                elif (quarter == 1) != inv:  # -j
                    p = (xi_, -xr_)
                else:  # +j
                    p = (-xi_, xr_)
                if mode in ("each", "each-term"):
                    p = (add(p[0]), add(p[1]))
                if mode == "fused" and mult:
                    # held at the products' scale, as the multiplied ones
                    return (p[0] << P, p[1] << P), P
                return p, 0
            c, t = tw(si, e, q, j) if per_stage else tw(si, e)
            if mode in ("sum", "fused"):
                pr = xr_ * c - g * xi_ * t
                pi = xi_ * c + g * xr_ * t
                if mode == "fused":
                    return (pr, pi), P
                return (shift_round(pr, P, rp), shift_round(pi, P, rp)), 0
            if mode == "each":
                pr = add(shift_round(xr_ * c, P, rp) - g * shift_round(xi_ * t, P, rp))
                pi = add(shift_round(xi_ * c, P, rp) + g * shift_round(xr_ * t, P, rp))
                return (pr, pi), 0
            pr = add(shift_round(xr_ * c, P, rp) + shift_round(-g * xi_ * t, P, rp))
            pi = add(shift_round(xi_ * c, P, rp) + shift_round(g * xr_ * t, P, rp))
            return (pr, pi), 0

        def out(v, sh, extra):
            return O(shift_round(v, sh + extra, rnd))

        for g0 in range(0, n, span):
            for j in range(h):
                idx = [g0 + j + q * h for q in range(r)]
                if dif:
                    x = [(scale_in(re[i]), scale_in(im[i])) for i in idx]
                else:
                    x = [(scale_in(re[idx[perm[q]]]), scale_in(im[idx[perm[q]]])) for q in range(r)]
                if r == 2:
                    a, b = x
                    if dif:
                        sr, si_ = add(a[0] + b[0]), add(a[1] + b[1])
                        dr, di = add(a[0] - b[0]), add(a[1] - b[1])
                        y0 = (out(sr, o0, 0), out(si_, o0, 0))
                        if mult:
                            dr, di = Oi(dr), Oi(di)
                        (tr, ti), e = times((dr, di), 1, j)
                        y1 = (out(tr, ok, e), out(ti, ok, e))
                    else:
                        (tr, ti), e = times(b, 1, j)
                        ar, ai = a[0] << e, a[1] << e
                        y0 = (out(add(ar + tr), o0, e), out(add(ai + ti), o0, e))
                        y1 = (out(add(ar - tr), ok, e), out(add(ai - ti), ok, e))
                    ys = [y0, y1]
                else:
                    extra = 0
                    t = x
                    if not dif:
                        prods = [times(x[q], q, j) for q in (1, 2, 3)]
                        extra = max(e for _, e in prods)
                        t = [(x[0][0] << extra, x[0][1] << extra)] + \
                            [(v[0] << (extra - e), v[1] << (extra - e)) for v, e in prods]
                    u0 = (Oi(add(t[0][0] + t[2][0])), Oi(add(t[0][1] + t[2][1])))
                    u1 = (Oi(add(t[0][0] - t[2][0])), Oi(add(t[0][1] - t[2][1])))
                    v0 = (Oi(add(t[1][0] + t[3][0])), Oi(add(t[1][1] + t[3][1])))
                    v1 = (Oi(add(t[1][0] - t[3][0])), Oi(add(t[1][1] - t[3][1])))
                    L = lambda v, k: (shift_round(v[0], k, rnd), shift_round(v[1], k, rnd))
                    U0, V0 = L(u0, b0), L(v0, b0)
                    U0k, V0k, U1, V1 = L(u0, bk), L(v0, bk), L(u1, bk), L(v1, bk)
                    z0 = (add(U0[0] + V0[0]), add(U0[1] + V0[1]))
                    z2 = (add(U0k[0] - V0k[0]), add(U0k[1] - V0k[1]))
                    if not inv:  # z1 = u1 - j v1, z3 = u1 + j v1
                        z1 = (add(U1[0] + V1[1]), add(U1[1] - V1[0]))
                        z3 = (add(U1[0] - V1[1]), add(U1[1] + V1[0]))
                    else:
                        z1 = (add(U1[0] - V1[1]), add(U1[1] + V1[0]))
                        z3 = (add(U1[0] + V1[1]), add(U1[1] - V1[0]))
                    zs = [z0, z1, z2, z3]
                    if dif:
                        ys = [(out(z0[0], o0, 0), out(z0[1], o0, 0))]
                        for q in (1, 2, 3):
                            z = zs[q]
                            if mult:
                                z = (Oi(z[0]), Oi(z[1]))
                            (pr, pi), e = times(z, q, j)
                            ys.append((out(pr, ok, e), out(pi, ok, e)))
                    else:
                        ys = [(out(zs[0][0], o0, extra), out(zs[0][1], o0, extra))] + \
                             [(out(zs[q][0], ok, extra), out(zs[q][1], ok, extra))
                              for q in (1, 2, 3)]
                for k in range(r):
                    dst = idx[perm[k]] if dif else idx[k]
                    re[dst], im[dst] = ys[k]
        res.stages.append((list(re), list(im)))
        res.counts.append(cnt)
        w_prev = w
        if over_out == "error" and cnt[0]:
            res.re = res.im = None
            res.refused = si + 1
            return res

    if final:
        w = stages[-1]["stage-widths"]
        lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
        rnd = stages[-1]["round"]

        def fin(v):
            v = shift_round(v, final, rnd)
            if lo <= v <= hi:
                return v
            res.final[0] += 1
            return sext(v, w) if over_out == "wrap" else (lo if v < lo else hi)
        re, im = [fin(v) for v in re], [fin(v) for v in im]
        if over_out == "error" and res.final[0]:
            res.re = res.im = None
            res.refused = len(stages) + 1
            return res

    bins_at = pos if dif else list(range(n))
    nat_r = [re[bins_at[k]] for k in range(n)]
    nat_i = [im[bins_at[k]] for k in range(n)]
    oo = cfg["output-order"]
    if oo == "natural":
        res.re, res.im = nat_r, nat_i
    else:
        p = positions(radices if oo == "digitrev" else [2] * (n.bit_length() - 1), True,
                      "digitrev")
        res.re, res.im = [0] * n, [0] * n
        for k in range(n):
            res.re[p[k]], res.im[p[k]] = nat_r[k], nat_i[k]
    return res


def notes(cfg, res):
    """fftref's notes of a run on standard error, as the model counts."""
    verb = lambda rule: "wrapped" if rule == "wrap" else "saturated"
    lines = []
    total = len(res.widths) - 1
    for s, c in enumerate(res.counts + [res.final]):
        at = "stage %d" % (s + 1) if s < len(res.counts) else "the final shift"
        if res.refused == (s + 1 if s < len(res.counts) else total + 1):
            lines.append("fftref: %s: %d values overflow %d bits (--overflow=error): no file "
                         "written" % (at, c[0], res.widths[min(s + 1, total)]))
            break
        if c[0]:
            lines.append("fftref: %s: %d values %s" % (at, c[0], verb(cfg["overflow"])))
        if c[1]:
            lines.append("fftref: %s: %d values %s in the inner registers" %
                         (at, c[1], verb(cfg["overflow-inner"])))
        if c[2]:
            lines.append("fftref: %s: %d values wrapped in the %d-bit adders" %
                         (at, c[2], cfg["adder-width"]))
    return "".join(line + "\n" for line in lines)


# ---------------------------------------------------------------------------
# The presets, each nothing but a set of the options above.
# ---------------------------------------------------------------------------

_Q15 = ["--twiddles=computed", "--twiddle-width=16", "--twiddle-scale=full",
        "--twiddle-round=floor", "--twiddle-sine=plus"]
_Q31 = ["--twiddles=computed", "--twiddle-width=32", "--twiddle-scale=full",
        "--twiddle-round=floor", "--twiddle-bias=1/20", "--twiddle-sine=plus"]


def _kiss(bits):
    return ["--input-width=%d" % bits, "--width=%d" % bits, "--radices=kissfft",
            "--twiddles=computed", "--twiddle-width=%d" % bits, "--twiddle-round=half-up",
            "--input-scale=radix", "--output-shift=0", "--overflow=wrap", "--overflow-inner=wrap"]


PRESETS = {
    "textbook-radix2": ["--input-width=16", "--width=16", "--twiddle-width=16"],
    "kissfft-int16": _kiss(16),
    "kissfft-int32": _kiss(32),
    "cmsis-cfft-q15": ["--input-width=16", "--width=16", "--radix=4", "--decimation=frequency",
                       "--memory-order=bitrev"] + _Q15 +
    ["--trivial-twiddles=[multiply],multiply*,exact", "--input-shift=[1],2,0*",
     "--level-shift=[0],1/0,1*", "--output-shift=[1/0],0,1/0*,0", "--final-shift=[-1]",
     "--round=floor", "--products=[each],sum", "--product-shift=16", "--round-products=floor",
     "--overflow=wrap", "--overflow-inner=saturate"],
    "cmsis-cfft-radix2-q15": ["--input-width=16", "--width=16", "--decimation=frequency"] + _Q15 +
    ["--trivial-twiddles=multiply*,exact", "--input-shift=1,0*", "--output-shift=1/0*,0",
     "--round=floor", "--products=each", "--product-shift=16", "--round-products=floor",
     "--overflow=wrap", "--overflow-inner=wrap"],
    "cmsis-cfft-radix4-q15": ["--input-width=16", "--width=16", "--radix=4",
                              "--decimation=frequency", "--memory-order=bitrev"] + _Q15 +
    ["--trivial-twiddles=multiply*,exact", "--input-shift=2,0*", "--level-shift=1/0,1*",
     "--output-shift=0,1/0*,0", "--round=floor", "--product-shift=16", "--round-products=floor",
     "--overflow=wrap", "--overflow-inner=saturate"],
    "cmsis-cfft-q31": ["--input-width=32", "--width=32", "--radix=4", "--decimation=frequency",
                       "--memory-order=bitrev", "--adder-width=32"] + _Q31 +
    ["--trivial-twiddles=[multiply],multiply*,exact", "--input-shift=[2],4,0*",
     "--output-shift=[0/-1],0/-1,2/1*,0", "--final-shift=[-1]", "--round=floor",
     "--products=[each-term],each", "--product-shift=32", "--round-products=[half-up],floor",
     "--overflow=wrap", "--overflow-inner=wrap"],
    "cmsis-cfft-radix2-q31": ["--input-width=32", "--width=32", "--decimation=frequency",
                              "--adder-width=32"] + _Q31 +
    ["--trivial-twiddles=multiply*,exact", "--input-shift=1,0*", "--output-shift=1/0*,0",
     "--round=floor", "--products=each-term", "--product-shift=32", "--round-products=half-up",
     "--overflow=wrap", "--overflow-inner=wrap"],
    "cmsis-cfft-radix4-q31": ["--input-width=32", "--width=32", "--radix=4",
                              "--decimation=frequency", "--memory-order=bitrev",
                              "--adder-width=32"] + _Q31 +
    ["--trivial-twiddles=multiply*,exact", "--input-shift=4,0*", "--output-shift=0/-1,2/1*,0",
     "--round=floor", "--products=each", "--product-shift=32", "--round-products=floor",
     "--overflow=wrap", "--overflow-inner=wrap"],
}

# The sizes each library takes (KISS FFT takes every N; the model its powers
# of two).
_POW2 = [2 ** k for k in range(1, 25)]
SIZES = {
    "textbook-radix2": _POW2,
    "kissfft-int16": _POW2,
    "kissfft-int32": _POW2,
    "cmsis-cfft-q15": [2 ** k for k in range(4, 13)],
    "cmsis-cfft-radix2-q15": [2 ** k for k in range(4, 13)],
    "cmsis-cfft-radix4-q15": [16, 64, 256, 1024, 4096],
    "cmsis-cfft-q31": [2 ** k for k in range(4, 13)],
    "cmsis-cfft-radix2-q31": [2 ** k for k in range(4, 13)],
    "cmsis-cfft-radix4-q31": [16, 64, 256, 1024, 4096],
}


def hdl_core(n, width=16):
    """A pipelined radix-2 decimation-in-frequency core of n points from
    width bits: stage s (1-based) outputs width + floor(s/2) + 1 bits and
    drops its input width + 1 - its output width; its twiddles C = its
    input width + 4 bits at scale 2^(C-2), packed, in twid_stage<s>.dat;
    every output rounded once, halves to even; the last two stages multiply
    by 1 and -j exactly."""
    stages = n.bit_length() - 1
    widths = [width + s // 2 + 1 for s in range(1, stages + 1)]
    ins = [width] + widths[:-1]
    drops = [i + 1 - o for i, o in zip(ins, widths)]
    return ["--input-width=%d" % width, "--width=%d" % width, "--decimation=frequency",
            "--stage-widths=" + ",".join(map(str, widths)),
            "--output-shift=" + ",".join(map(str, drops)),
            "--twiddle-tables=per-stage", "--twiddle-layout=packed",
            "--twiddle-width=" + ",".join(str(i + 4) for i in ins), "--twiddle-scale=half",
            "--trivial-twiddles=" + ("multiply*,exact,exact" if stages >= 2 else "exact"),
            "--products=fused", "--round=even"]
