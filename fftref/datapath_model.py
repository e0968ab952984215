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

import math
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
    sin, by rounding (one of ROUNDINGS but add:C), saturated to bits bits.
    Irrational values are decided at 60 digits."""
    c, s = exact_cos_sin(k, n)
    ex = c if part == "cos" else s
    sign = -1 if negate else 1
    if ex is not None:
        v = Fraction(scale) * ex * sign + bias
        fl = v.numerator // v.denominator
        frac = v - fl
        half = Fraction(1, 2)
        q = pick(rounding, fl, frac == 0, (frac > half) - (frac < half), v < 0)
    else:
        mc, ms = _mp_cos_sin(k % n, n)
        v = mpmath.mpf(scale) * (mc if part == "cos" else ms) * sign + \
            mpmath.mpf(bias.numerator) / bias.denominator
        fl = int(mpmath.floor(v))
        frac = v - fl
        tiny = mpmath.mpf(10) ** -40
        assert tiny < frac < 1 - tiny and abs(frac - mpmath.mpf(0.5)) > tiny
        q = pick(rounding, fl, False, 1 if frac > 0.5 else -1, v < 0)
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


def double_twiddle(conv, k, n):
    """The stored (c, t) of W_n^k as a C program computes it in doubles: the
    angle -2 pi k / n (pi the nearest double, -2 pi times k, over n), its
    cos and sin rounded to doubles, each times the scale rounded to a
    double, then that value (with the bias) rounded by the rule and
    saturated; t = the value of S sin (sine minus: the imaginary part of
    the twiddle) or of -S sin (plus)."""
    bits, scale, rnd, bias, sine = conv
    sc = float(twiddle_scale(scale, bits))
    phase = -2 * math.pi * k / n
    top = (1 << (bits - 1)) - 1

    def q(x):
        v = Fraction(x) + bias
        fl = v.numerator // v.denominator
        frac = v - fl
        half = Fraction(1, 2)
        return min(max(pick(rnd, fl, frac == 0, (frac > half) - (frac < half), v < 0),
                       -top - 1), top)
    sn = sc * math.sin(phase)
    return q(sc * math.cos(phase)), q(sn if sine == "minus" else -sn)


# ---------------------------------------------------------------------------
# Integers and roundings.
# ---------------------------------------------------------------------------

def sext(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


# The rules of a rounding: directed (floor, ceiling, toward zero, away from
# zero) and to nearest with the halves up, down, to even, away from zero or
# toward it; and add:C, the constant C added before a floor shift.
ROUNDINGS = ("floor", "ceiling", "zero", "away", "half-up", "half-down", "even", "half-away",
             "half-zero")


def pick(rule, fl, whole, half_cmp, negative):
    """The integer a rule gives to a value v: fl = floor(v), whole whether v
    is fl, half_cmp the sign of (v - fl) - 1/2, negative whether v < 0."""
    if whole:
        return fl
    up = {"floor": False, "ceiling": True, "zero": negative, "away": not negative}.get(rule)
    if up is None:
        if half_cmp:
            up = half_cmp > 0
        else:
            up = {"half-up": True, "half-down": False, "even": fl & 1 == 1,
                  "half-away": not negative, "half-zero": negative}[rule]
    return fl + 1 if up else fl


def shift_round(v, k, mode):
    """R(v, k): v shifted right by k bits rounded as mode (v itself at
    k = 0); k < 0 shifts left."""
    if k == 0:
        return v
    if k < 0:
        return v << -k
    if mode.startswith("add:"):
        return (v + int(mode[4:], 0)) >> k
    rest = v & ((1 << k) - 1)
    return pick(mode, v >> k, rest == 0, (rest > 1 << (k - 1)) - (rest < 1 << (k - 1)), v < 0)


def parse_rule(text):
    if text in ROUNDINGS:
        return text
    if text.startswith("add:"):
        try:
            int(text[4:], 0)
            return text
        except ValueError:
            pass
    raise OptionError("%r is not a rounding" % text)


# ---------------------------------------------------------------------------
# The options: fftref's command line.
# ---------------------------------------------------------------------------

OPTIONS = {
    "radix": ("2", {"2", "4"}),
    "radix2-stage": ("first", {"first", "last"}),
    "radices": (None, "text"),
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
    "twiddle-round": ("half-away", set(ROUNDINGS)),
    "twiddle-bias": ("0", "fraction"),
    "twiddle-math": ("exact", {"exact", "double"}),
    "twiddle-sine": ("minus", {"minus", "plus"}),
    "twiddle-tables": ("one", {"one", "per-stage"}),
    "twiddle-layout": (None, {"separate", "interlaced", "packed"}),
    "twiddle-format": ("hex", {"hex", "bin", "dec"}),
    "twiddle-length": (None, "int"),
    "word": (None, "int"),
    "trivial-twiddles": ("multiply", "list:trivial"),
    "prescale": (None, "text"),
    "input-shift": ("0", "list:shift"),
    "input-scale": ("shift", "list:scale"),
    "other-shift": ("0", "list:shift"),
    "twiddled-shift": ("0", "list:shift"),
    "twiddle-shift": ("0", "list:shift"),
    "other-scale": (None, "list:int"),
    "level-shift": ("0", "list:pair"),
    "output-shift": (None, "list:pair"),
    "shift": ("all", "text"),
    "final-shift": ("0", "list:shift"),
    "scaling": ("fixed", "list:scaling"),
    "round": ("half-up", "list:round"),
    "products": ("sum", "list:products"),
    "product-shift": (None, "list:shift"),
    "round-products": (None, "list:round"),
    "overflow": ("saturate", {"saturate", "wrap", "error"}),
    "overflow-inner": ("none", {"none", "saturate", "wrap"}),
    "inverse": (False, "flag"),
    "inverse-by": ("twiddles", {"twiddles", "table", "conjugate", "swap"}),
    "interlaced": (False, "flag"),
}
ELEMS = {
    "trivial": {"multiply", "exact"},
    "scale": {"shift", "multiply", "radix"},
    "products": {"sum", "each", "each-term", "fused"},
}


class OptionError(ValueError):
    pass


def parse_elem(text, elem):
    """A LIST's value: int; shift, K[:RULE] as (K, RULE or None); pair,
    K0/KT[:RULE] as (K0, KT, RULE or None); round, a rounding; scaling,
    fixed, input:T, output:T or block as (kind, T); or a name."""
    if elem == "int":
        return int(text, 0)
    if elem in ("shift", "pair"):
        k, colon, rule = text.partition(":")
        rule = parse_rule(rule) if colon else None
        if elem == "shift":
            return (int(k), rule)
        a, _, b = k.partition("/")
        return (int(a), int(b if b else a), rule)
    if elem == "round":
        return parse_rule(text)
    if elem == "scaling":
        kind, colon, t = text.partition(":")
        if kind in ("fixed", "block") and not colon:
            return (kind, None)
        if kind in ("input", "output") and colon:
            return (kind, int(t, 0))
        raise OptionError("%r is not a scaling" % text)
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


def fill(terms, n, name):
    """The values of n stages from unbracketed terms: one unstarred term to
    all, else the starred term repeated to fill and the rest one a stage."""
    if not terms:
        raise OptionError("--%s: no value" % name)
    if len(terms) == 1 and not terms[0][1]:
        return [terms[0][0]] * n
    star = [k for k, (_, s) in enumerate(terms) if s]
    fixed = len(terms) - len(star)
    if not star:
        if n != fixed:
            raise OptionError("--%s: %d values for %d stages" % (name, fixed, n))
        return [v for v, _ in terms]
    if n < fixed:
        raise OptionError("--%s: %d stages, fewer than its %d values" % (name, n, fixed))
    k = star[0]
    return [v for v, _ in terms[:k]] + [terms[k][0]] * (n - fixed) + [v for v, _ in terms[k + 1:]]


def resolve_list(parsed, is_r2, name):
    """Each stage's value: a bracketed term the radix-2 stage's (dropped
    where there is none); the others to the other stages in order."""
    bracket, terms = parsed
    idx = [i for i, r2 in enumerate(is_r2) if not (r2 and bracket is not None)]
    out = [bracket if (r2 and bracket is not None) else None for r2 in is_r2]
    if idx:
        for i, v in zip(idx, fill(terms, len(idx), name)):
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
    if cfg["prescale"] is not None:
        parts = cfg["prescale"].split(",")
        if len(parts) not in (2, 3):
            raise OptionError("--prescale=%s" % cfg["prescale"])
        cfg["prescale"] = (int(parts[0], 0), int(parts[1]),
                           parse_rule(parts[2]) if len(parts) == 3 else None)
    # The output shifts: --output-shift, or --shift's schedule.
    cfg["from-shift"] = cfg["output-shift"] is None or "shift" in given
    return cfg


# ---------------------------------------------------------------------------
# The plan: stages, radices, spans and every stage's values.
# ---------------------------------------------------------------------------

def kissfft_factors(n):
    """KISS FFT's factorisation of n, in execution order: fours, then a two,
    then the odd primes in increasing order, a factor above the square root
    taking the rest; the library runs the last factor found first."""
    out, p, root = [], 4, math.isqrt(n)
    while n > 1:
        while n % p:
            p = 2 if p == 4 else 3 if p == 2 else p + 2
            if p > root:
                p = n
        n //= p
        out.append(p)
    return out[::-1]


def radices_of(cfg, n):
    text = cfg["radices"]
    if text is None:
        if n < 2 or n & (n - 1):
            raise OptionError("%d points" % n)
        log = n.bit_length() - 1
        if cfg["radix"] == "2":
            return [2] * log, [False] * log
        rads = [4] * (log // 2)
        if log % 2:
            rads = [2] + rads if cfg["radix2-stage"] == "first" else rads + [2]
        return rads, [r == 2 for r in rads]
    if text == "kissfft":
        rads = kissfft_factors(n) if n >= 2 else []
    else:
        terms = parse_list(text, "int")[1]
        fixed = 1
        for v, s in terms:
            fixed *= 1 if s else v
        star = [v for v, s in terms if s]
        if star:
            count, rest = 0, n // fixed if n % fixed == 0 else 0
            while rest > 1 and rest % star[0] == 0:
                rest //= star[0]
                count += 1
            if rest != 1:
                raise OptionError("--radices=%s: not %d points" % (text, n))
            rads = fill(terms, len(terms) - 1 + count, "radices") if count else \
                [v for v, s in terms if not s]
        else:
            rads = [v for v, _ in terms]
    prod = 1
    for r in rads:
        prod *= r
    if prod != n or not rads or min(rads) < 2:
        raise OptionError("--radices=%s: not %d points" % (text, n))
    return rads, [r == 2 and any(q != 2 for q in rads) for r in rads]


def plan(cfg, n):
    radices, is_r2 = radices_of(cfg, n)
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
                 "other-shift", "twiddled-shift", "twiddle-shift", "level-shift", "round",
                 "products", "scaling"):
        st[name] = resolve_list(cfg[name], is_r2, name)
    st["stage-widths"] = resolve_list(cfg["stage-widths"], is_r2, "stage-widths") \
        if cfg["stage-widths"] else [cfg["width"]] * S
    st["round-products"] = resolve_list(cfg["round-products"], is_r2, "round-products") \
        if cfg["round-products"] else list(st["round"])
    st["other-scale"] = resolve_list(cfg["other-scale"], is_r2, "other-scale") \
        if cfg["other-scale"] else [None] * S
    if cfg["product-shift"]:
        st["product-shift"] = resolve_list(cfg["product-shift"], is_r2, "product-shift")
    else:
        st["product-shift"] = [(t - (2 if cfg["twiddle-scale"] == "half" else 1), None)
                               for t in st["twiddle-width"]]
    fb, fterms = cfg["final-shift"]
    final = fb if (fb is not None and any(is_r2)) else (fterms[0][0] if fterms else (0, None))
    stages = []
    for i in range(S):
        s = {k: v[i] for k, v in st.items()}
        s.update(radix=radices[i], span=spans[i], r2=is_r2[i])
        s["exact"] = s["trivial-twiddles"] == "exact"
        s["multiplier"] = not (s["exact"] and s["span"] <= 4)
        # A shift term without its own rule takes the stage's (a product's
        # the products').
        for name in ("input-shift", "other-shift", "twiddled-shift", "twiddle-shift"):
            k, rule = s[name]
            s[name] = (k, rule or s["round"])
        k, rule = s["product-shift"]
        s["product-shift"] = (k, rule or s["round-products"])
        for name in ("level-shift", "output-shift"):
            k0, kt, rule = s[name]
            s[name] = (k0, kt, rule or s["round"])
        if s["products"] == "fused" and not dif and s["radix"] == 4 and \
                s["level-shift"][:2] != (0, 0):
            raise OptionError("fused products with a level shift")
        if s["radix"] not in (2, 4, 8) and dif:
            raise OptionError("radix %d in frequency" % s["radix"])
        stages.append(s)
    final = (final[0], final[1] or stages[-1]["round"])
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


def table_size(L, radices):
    """The entries of one table of W_L^k a transform of those radices reads:
    L/2 for radix 2 alone, 3L/4 with radix 4, L with any other."""
    if any(r not in (2, 4) for r in radices):
        return L
    return 3 * L // 4 if 4 in radices else max(L // 2, 1)


def one_table(cfg, L, radices, bits, files_dir, stride):
    """tw(stage index, exponent) from the one table of L points: W_L^k at
    entry k; a radix-4 transform's table may hold L/2 entries, the others
    W^(k + L/2) = -W^k (saturated at bits)."""
    count = table_size(L, radices)
    try:
        tab = _read_pairs(cfg, "twid", bits, count, files_dir)
    except OptionError:
        if count != 3 * L // 4:
            raise
        tab = _read_pairs(cfg, "twid", bits, L // 2, files_dir)
        top = (1 << (bits - 1)) - 1
        tab += [(min(-c, top), min(-t, top)) for c, t in tab[:L // 4]]
    return lambda i, e: tab[e * stride(i)]


def twiddle_source(cfg, n, stages, files_dir, table):
    """tw(stage index, exponent) -> the stored (c, t) of W_span^e (with
    table, W_span^-e: the inverse's own twiddles)."""
    sign = -1 if table else 1
    if cfg["twiddles"] == "computed":
        L = cfg["twiddle-length"] or n

        def tw(i, e):
            s = stages[i]
            conv = (s["twiddle-width"], cfg["twiddle-scale"], cfg["twiddle-round"],
                    cfg["twiddle-bias"], cfg["twiddle-sine"])
            if cfg["twiddle-math"] == "double":
                # Entry e L / m of the table of L points, of its own angle.
                return double_twiddle(conv, sign * (e % s["span"]) * (L // s["span"]), L)
            return computed_twiddle(conv, sign * e, s["span"])
        return tw
    if cfg["twiddle-tables"] == "one":
        bits = stages[0]["twiddle-width"]
        L = cfg["twiddle-length"] or n
        if L % n:
            raise OptionError("--twiddle-length=%d: not a multiple of %d" % (L, n))
        return one_table(cfg, L, [s["radix"] for s in stages], bits, files_dir,
                         lambda i: L // stages[i]["span"])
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
# The butterflies' cores: the operands (in time twiddled) to the outputs
# before their shift.  bf holds the stage's arithmetic: inv, whether the
# butterfly is the inverse's; add, an add or subtract wrapping at
# --adder-width; inner, the inner rule; level(v, which), the level shift of
# output 0 / of the others; smul(v, k), a part times a twiddle's part,
# rounded as the products; w(k), W_r^k as (c, u), the stored cosine and
# the signed sine of the products.
# ---------------------------------------------------------------------------

def core2(t, bf):
    add = bf.add
    (ar, ai), (br, bi) = t
    return [(add(ar + br), add(ai + bi)), (add(ar - br), add(ai - bi))]


def core4(t, bf):
    add, inner, level = bf.add, bf.inner, bf.level
    u0 = (inner(add(t[0][0] + t[2][0])), inner(add(t[0][1] + t[2][1])))
    u1 = (inner(add(t[0][0] - t[2][0])), inner(add(t[0][1] - t[2][1])))
    v0 = (inner(add(t[1][0] + t[3][0])), inner(add(t[1][1] + t[3][1])))
    v1 = (inner(add(t[1][0] - t[3][0])), inner(add(t[1][1] - t[3][1])))
    U0, V0 = level(u0, 0), level(v0, 0)
    U0k, V0k, U1, V1 = level(u0, 1), level(v0, 1), level(u1, 1), level(v1, 1)
    z0 = (add(U0[0] + V0[0]), add(U0[1] + V0[1]))
    z2 = (add(U0k[0] - V0k[0]), add(U0k[1] - V0k[1]))
    if not bf.inv:  # z1 = u1 - j v1, z3 = u1 + j v1
        z1 = (add(U1[0] + V1[1]), add(U1[1] - V1[0]))
        z3 = (add(U1[0] - V1[1]), add(U1[1] + V1[0]))
    else:
        z1 = (add(U1[0] - V1[1]), add(U1[1] + V1[0]))
        z3 = (add(U1[0] + V1[1]), add(U1[1] - V1[0]))
    return [z0, z1, z2, z3]


def core3(t, bf):
    """KISS FFT's radix 3: s = t1 + t2 and d = t1 - t2 (inner), m = t0 -
    floor(s / 2) (inner), d' = d times the sine of W_3 part by part
    (inner); outputs t0 + s, m - j d', m + j d' (in the signs of d')."""
    add, inner = bf.add, bf.inner
    (x0r, x0i), (s1r, s1i), (s2r, s2i) = t
    s3 = (inner(add(s1r + s2r)), inner(add(s1i + s2i)))
    s0 = (inner(add(s1r - s2r)), inner(add(s1i - s2i)))
    mr, mi = inner(add(x0r - (s3[0] >> 1))), inner(add(x0i - (s3[1] >> 1)))
    e = bf.w(1)[1]
    d = (inner(bf.smul(s0[0], e)), inner(bf.smul(s0[1], e)))
    y0 = (add(x0r + s3[0]), add(x0i + s3[1]))
    y2 = (add(mr + d[1]), add(mi - d[0]))
    y1 = (add(mr - d[1]), add(mi + d[0]))
    return [y0, y1, y2]


def core5(t, bf):
    """KISS FFT's radix 5, on W_5 = a and W_5^2 = b: p = t1 + t4, q = t2 +
    t3, r = t1 - t4, s = t2 - t3 (inner); y0 = t0 + p + q; u = t0 + p a.c +
    q b.c, v = (r.im a.u + s.im b.u, -r.re a.u - s.re b.u), y1 = u - v,
    y4 = u + v; u' = t0 + p b.c + q a.c, v' = (-r.im b.u + s.im a.u,
    r.re b.u - s.re a.u), y2 = u' + v', y3 = u' - v' (u, v, u', v' inner);
    every product of a part and a twiddle's part rounded as the products',
    then inner."""
    add, inner = bf.add, bf.inner
    m = lambda v, k: inner(bf.smul(v, k))
    x0 = t[0]
    p7 = [inner(add(t[1][k] + t[4][k])) for k in (0, 1)]
    p10 = [inner(add(t[1][k] - t[4][k])) for k in (0, 1)]
    p8 = [inner(add(t[2][k] + t[3][k])) for k in (0, 1)]
    p9 = [inner(add(t[2][k] - t[3][k])) for k in (0, 1)]
    (ac, au), (bc, bu) = bf.w(1), bf.w(2)
    y0 = tuple(add(x0[k] + p7[k] + p8[k]) for k in (0, 1))
    u = [inner(add(x0[k] + m(p7[k], ac) + m(p8[k], bc))) for k in (0, 1)]
    v = [inner(add(m(p10[1], au) + m(p9[1], bu))), inner(add(-m(p10[0], au) - m(p9[0], bu)))]
    u2 = [inner(add(x0[k] + m(p7[k], bc) + m(p8[k], ac))) for k in (0, 1)]
    v2 = [inner(add(-m(p10[1], bu) + m(p9[1], au))), inner(add(m(p10[0], bu) - m(p9[0], au)))]
    y1 = (add(u[0] - v[0]), add(u[1] - v[1]))
    y4 = (add(u[0] + v[0]), add(u[1] + v[1]))
    y2 = (add(u2[0] + v2[0]), add(u2[1] + v2[1]))
    y3 = (add(u2[0] - v2[0]), add(u2[1] - v2[1]))
    return [y0, y1, y2, y3, y4]


def core8(t, bf):
    """Radix 8: a_k = x_k + x_k+4 and the differences (inner), difference k
    times W_8^k (W_8, W_8^3 by the stage's constants, rounded as its
    products, then inner; 1 and -j exactly), then a radix-4 butterfly of
    the a (the even outputs) and of the turned differences (the odd ones),
    their first sums inner."""
    add, inner = bf.add, bf.inner
    a = [(inner(add(t[k][0] + t[k + 4][0])), inner(add(t[k][1] + t[k + 4][1]))) for k in range(4)]
    b = [(inner(add(t[k][0] - t[k + 4][0])), inner(add(t[k][1] - t[k + 4][1]))) for k in range(4)]
    b[2] = (b[2][1], -b[2][0]) if not bf.inv else (-b[2][1], b[2][0])
    for k in (1, 3):
        p = bf.cmul(b[k], k)
        b[k] = (inner(p[0]), inner(p[1]))
    plain = Result()
    plain.inv, plain.add, plain.inner, plain.level = bf.inv, add, inner, lambda v, which: v
    four = lambda v: core4(v, plain)
    ys = [None] * 8
    ys[0::2] = four(a)
    ys[1::2] = four(b)
    return ys


CORES = {2: core2, 3: core3, 4: core4, 5: core5, 8: core8}


# ---------------------------------------------------------------------------
# The engine.
# ---------------------------------------------------------------------------

class Result:
    pass


def nearest_pow2(m):
    """k of the power of two nearest |m| (m not 0): 2^(2k-1) <= m^2 <
    2^(2k+1)."""
    k = 0
    while m * m >= 1 << (2 * k + 1):
        k += 1
    return k


def bring_into(v, w, rule):
    """v into w bits by rule (saturate or wrap); and whether it acted."""
    lo, hi = -(1 << (w - 1)), (1 << (w - 1)) - 1
    if lo <= v <= hi:
        return v, False
    return (sext(v, w) if rule == "wrap" else (lo if v < lo else hi)), True


def run(cfg, xr, xi, files_dir=None):
    n = len(xr)
    stages, (final, final_rule) = plan(cfg, n)
    dif = cfg["decimation"] == "frequency"
    how = cfg["inverse-by"] if cfg["inverse"] else None
    inv = how in ("twiddles", "table")  # the butterflies' inverse
    order = cfg["memory-order"]
    radices = [s["radix"] for s in stages]
    tw = twiddle_source(cfg, n, stages, files_dir, how == "table")
    per_stage = cfg["twiddles"] == "files" and cfg["twiddle-tables"] == "per-stage"
    A = cfg["adder-width"]
    over_out, over_in = cfg["overflow"], cfg["overflow-inner"]
    over = "saturate" if over_out == "error" else over_out
    g = 1 if (cfg["twiddle-sine"] == "minus") != (how == "twiddles") else -1
    res = Result()
    res.counts, res.final, res.refused = [], [0, 0, 0], 0
    res.widths = [cfg["width"]] + [s["stage-widths"] for s in stages]
    res.shifts = []

    res.conj = res.pre = 0

    def negated(vals, w):
        out = []
        for v in vals:
            v, acted = bring_into(-v, w, over)
            res.conj += acted
            out.append(v)
        return out

    def refuse(what, count, w):
        res.re = res.im = None
        res.refused = -1
        res.refused_note = "fftref: %s: %d values overflow %d bits (--overflow=error): no file " \
            "written" % (what, count, w)
        return res

    xr, xi = list(xr), list(xi)
    if how == "conjugate":
        xi = negated(xi, cfg["width"])
        if over_out == "error" and res.conj:
            return refuse("the inverse's conjugations", res.conj, cfg["width"])
    elif how == "swap":
        xr, xi = xi, xr
    if cfg["prescale"] is not None:
        C, S, rule = cfg["prescale"]
        rule = rule or stages[0]["round"]

        def pre(v):
            v, acted = bring_into(shift_round(v * C, S, rule), cfg["width"], over)
            res.pre += acted
            return v
        xr, xi = [pre(v) for v in xr], [pre(v) for v in xi]
        if over_out == "error" and res.pre:
            return refuse("the prescale", res.pre, cfg["width"])

    pos = positions(radices, dif, order)
    re, im = [0] * n, [0] * n
    if dif:
        re, im = list(xr), list(xi)
    else:
        for k in range(n):
            re[pos[k]], im[pos[k]] = xr[k], xi[k]
    res.stages = [(list(re), list(im))]
    w_prev = cfg["width"]

    def stage_pass(si, s, re, im, w_prev, on, k_out):
        """The stage over the memory: its outputs before their overflow rule
        (in place of their rows), and the counts of the inner rule and the
        adders.  on: whether the stage's shifts act; k_out: the output shift
        in place of the stage's (block floating point)."""
        r, span = s["radix"], s["span"]
        h = span // r
        w = s["stage-widths"]
        cnt = [0, 0, 0]
        # Scaling by the data gates the input, level and output shifts.
        K = lambda term: term[0] if on else 0
        always = lambda term: term[0]

        def add(v):
            if A and not -(1 << (A - 1)) <= v < (1 << (A - 1)):
                cnt[2] += 1
                return sext(v, A)
            return v

        def inner(v):
            if over_in == "none":
                return v
            v, acted = bring_into(v, w, over_in)
            cnt[1] += acted
            return v

        rnd = s["round"]
        P, rp = s["product-shift"]
        mode = s["products"]
        ins, insc = s["input-shift"], s["input-scale"]
        oth, twd, tws = s["other-shift"], s["twiddled-shift"], s["twiddle-shift"]
        b0, bk, brule = s["level-shift"]
        o0, ok, orule = s["output-shift"]
        if k_out is not None:
            o0 = ok = k_out
        elif not on:
            o0 = ok = 0
        if not on:
            b0 = bk = 0
        mult = s["multiplier"]
        perm = slot_perm(r, order)
        M = (((1 << (w_prev - 1)) - 1) // (r if insc == "radix" else 1)) >> K(ins) \
            if insc in ("multiply", "radix") else None

        def scale_in(v):
            if M is not None:
                return shift_round(v * M, w_prev - 1, ins[1])
            return shift_round(v, K(ins), ins[1])

        sh = lambda v, term: (shift_round(v[0], always(term), term[1]),
                              shift_round(v[1], always(term), term[1]))

        def times(x, q, j, e=None):
            """x times W_span^(q j) (or W_span^e; the inverse: its
            conjugate); returns (value, bits still to drop)."""
            xr_, xi_ = x
            e = q * j if e is None else e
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
            c, t = shift_round(c, always(tws), tws[1]), shift_round(t, always(tws), tws[1])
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

        level = lambda v, which: (shift_round(v[0], bk if which else b0, brule),
                                  shift_round(v[1], bk if which else b0, brule))
        out = lambda v, k, extra: (shift_round(v[0], k + extra, orule),
                                   shift_round(v[1], k + extra, orule))
        bf = Result()
        bf.inv, bf.add, bf.inner, bf.level = inv, add, inner, level
        bf.smul = lambda v, k: shift_round(v * k, P, rp)

        def w_of(k):
            c, t = tw(si, k * span // r)
            return (shift_round(c, always(tws), tws[1]), g * shift_round(t, always(tws), tws[1]))
        bf.w = w_of
        # x times W_r^k, rounded as the stage's products.
        bf.cmul = lambda x, k: times(x, 0, 0, k * span // r)[0]
        core = CORES.get(r)
        if (core is None or r in (3, 5, 8)) and (mode == "fused" or per_stage):
            raise OptionError("radix %d with fused products or per-stage tables" % r)
        ys_all = {}
        for g0 in range(0, n, span):
            for j in range(h):
                idx = [g0 + j + q * h for q in range(r)]
                src = idx if dif else [idx[perm[q]] for q in range(r)]
                x = [(scale_in(re[i]), scale_in(im[i])) for i in src]
                if dif:
                    x = [sh(v, oth) for v in x]
                    zs = core(x, bf)
                    ys = [out(zs[0], o0, 0)]
                    for q in range(1, r):
                        # The multiplier's input register, then its shift.
                        z = zs[q]
                        if mult:
                            z = (inner(z[0]), inner(z[1]))
                        z = sh(z, twd)
                        p, e = times(z, q, j)
                        ys.append(out(p, ok, e))
                elif core is None:
                    # The generic butterfly (KISS FFT's): output k of the
                    # span's j + k h is x0 plus each x_q times W_span^(q (j +
                    # k h)), each product rounded, the sum wrapping as added.
                    x = [sh(x[0], oth)] + [sh(v, twd) for v in x[1:]]
                    ys = []
                    for k in range(r):
                        y = x[0]
                        for q in range(1, r):
                            pv, _ = times(x[q], q, j, q * (j + k * h) % span)
                            y = (add(y[0] + pv[0]), add(y[1] + pv[1]))
                        ys.append(out(y, o0 if k == 0 else ok, 0))
                else:
                    x = [sh(x[0], oth)] + [sh(v, twd) for v in x[1:]]
                    prods = [times(x[q], q, j) for q in range(1, r)]
                    extra = max(e for _, e in prods)
                    C = s["other-scale"]
                    if extra and C is not None:
                        t0 = (x[0][0] * C, x[0][1] * C)
                    else:
                        t0 = (x[0][0] << extra, x[0][1] << extra)
                    t = [t0] + [(v[0] << (extra - e), v[1] << (extra - e)) for v, e in prods]
                    zs = core(t, bf)
                    ys = [out(zs[0], o0, extra)] + [out(z, ok, extra) for z in zs[1:]]
                for k in range(r):
                    ys_all[idx[perm[k]] if dif else idx[k]] = ys[k]
        return ys_all, cnt

    for si, s in enumerate(stages):
        w = s["stage-widths"]
        kind, T = s["scaling"]
        k_out = None
        if kind == "input":
            on = any(abs(v) > T for v in re + im)
        elif kind == "output":
            ys, _ = stage_pass(si, s, re, im, w_prev, False, None)
            on = any(abs(v) > T for y in ys.values() for v in y)
        else:
            on = True
        if kind == "block":
            k_out = 0
            while True:
                ys, cnt = stage_pass(si, s, re, im, w_prev, True, k_out)
                if all(bring_into(v, w, "wrap")[1] is False for y in ys.values() for v in y):
                    break
                k_out += 1
        else:
            ys, cnt = stage_pass(si, s, re, im, w_prev, on, None)
        oc = 0
        for i, (vr, vi) in ys.items():
            re[i], a = bring_into(vr, w, over)
            im[i], b = bring_into(vi, w, over)
            oc += a + b
        cnt[0] = oc
        # The stage's shift, along the path of its output 0 from its
        # untwiddled input: its input, level (radix 4) and output shifts
        # (as scaling chose them), the untwiddled operand's, and the power
        # of two nearest each constant on the path (the division by the
        # radix, a fused sum's constant over 2^P).
        o0 = s["output-shift"][0] if k_out is None else k_out
        level0 = s["level-shift"][0] if s["radix"] == 4 else 0
        fixed = s["other-shift"][0]
        if s["input-scale"] == "radix":
            fixed += nearest_pow2(s["radix"])
        if s["products"] == "fused" and s["multiplier"] and s["other-scale"] is not None \
                and not dif:
            fixed += s["product-shift"][0] - nearest_pow2(s["other-scale"])
        res.shifts.append((s["input-shift"][0] + level0 + o0 if on else 0) + fixed)
        res.stages.append((list(re), list(im)))
        res.counts.append(cnt)
        w_prev = w
        if over_out == "error" and cnt[0]:
            res.re = res.im = None
            res.refused = si + 1
            return res

    if final:
        w = stages[-1]["stage-widths"]

        def fin(v):
            v, acted = bring_into(shift_round(v, final, final_rule), w, over)
            res.final[0] += acted
            return v
        re, im = [fin(v) for v in re], [fin(v) for v in im]
        if over_out == "error" and res.final[0]:
            res.re = res.im = None
            res.refused = len(stages) + 1
            return res
    res.exponent = sum(res.shifts) + final
    if cfg["prescale"] is not None and cfg["prescale"][0]:
        res.exponent += cfg["prescale"][1] - nearest_pow2(cfg["prescale"][0])
    res.scaled = any(s["scaling"][0] != "fixed" for s in stages)

    bins_at = pos if dif else list(range(n))
    nat_r = [re[bins_at[k]] for k in range(n)]
    nat_i = [im[bins_at[k]] for k in range(n)]
    oo = cfg["output-order"]
    if oo == "bitrev" and n & (n - 1):
        raise OptionError("--output-order=bitrev at %d points" % n)
    if oo == "natural":
        res.re, res.im = nat_r, nat_i
    else:
        p = positions(radices if oo == "digitrev" else [2] * (n.bit_length() - 1), True,
                      "digitrev")
        res.re, res.im = [0] * n, [0] * n
        for k in range(n):
            res.re[p[k]], res.im[p[k]] = nat_r[k], nat_i[k]
    if how == "conjugate":
        before = res.conj
        res.im = negated(res.im, res.widths[-1])
        if over_out == "error" and res.conj > before:
            return refuse("the inverse's conjugations", res.conj - before, res.widths[-1])
    elif how == "swap":
        res.re, res.im = res.im, res.re
    return res


def notes(cfg, res):
    """fftref's notes of a run on standard error, as the model counts."""
    verb = lambda rule: "wrapped" if rule == "wrap" else "saturated"
    lines = []
    if res.refused == -1:
        return res.refused_note + "\n"
    if getattr(res, "scaled", False) and not res.refused:
        lines.append("fftref: note: block exponent %d (stage shifts %s)" %
                     (res.exponent, ",".join(map(str, res.shifts))))
    if getattr(res, "conj", 0):
        lines.append("fftref: the inverse's conjugations: %d values %s" %
                     (res.conj, verb(cfg["overflow"])))
    if getattr(res, "pre", 0):
        lines.append("fftref: the prescale: %d values %s" % (res.pre, verb(cfg["overflow"])))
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
            "--twiddle-math=double", "--input-scale=radix", "--output-shift=0",
            "--overflow=wrap", "--overflow-inner=wrap", "--inverse-by=table"]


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

# The sizes each library takes.
_POW2 = [2 ** k for k in range(1, 25)]
SIZES = {
    "textbook-radix2": _POW2,
    "kissfft-int16": range(2, 2 ** 24 + 1),
    "kissfft-int32": range(2, 2 ** 24 + 1),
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
