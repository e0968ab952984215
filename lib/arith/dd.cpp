#include "arith/dd.h"

#include <cmath>
#include <utility>

#include "arith/circle.h"

namespace {

constexpr dd ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr dd ln10 = {0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53};
// pi / 4 to 107 bits.
constexpr dd quarter_pi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};

// The Taylor coefficients of the first octant, highest term first, as
// Horner's rule takes them: cos a = sum (-1)^k z^k / (2k)!, k = 0 .. 15,
// and sin a = a sum (-1)^k z^k / (2k + 1)!, k = 0 .. 14, z = a^2.  For
// a <= pi/4 the first terms left out, a^32 / 32! and a^31 / 31!, are below
// 2^-120.  Each coefficient is 1 / n! within 2^-104 of it: n - 1 divisions
// by small integers (exact doubles), each within 2^-106.
constexpr int cos_terms = 16;
constexpr int sin_terms = 15;

struct taylor {
    dd c[cos_terms];
    dd s[sin_terms];
};

taylor make_taylor()
{
    taylor t = {};
    dd inv = {1.0, 0.0};  // 1 / n!
    for (int n = 0; n < 2 * cos_terms; ++n) {
        if (n > 0)
            inv = dd_div_d(inv, static_cast<double>(n));
        const dd term = (n / 2) % 2 == 0 ? inv : dd_neg(inv);
        if (n % 2 == 0)
            t.c[cos_terms - 1 - n / 2] = term;
        else if (n / 2 < sin_terms)
            t.s[sin_terms - 1 - n / 2] = term;
    }
    return t;
}

const taylor& coefficients()
{
    static const taylor t = make_taylor();
    return t;
}

// cos and sin of u pi / 4 for u in [0, 1], by Horner's rule over the
// series: a = u pi / 4 within 2^-104, each step within a few 2^-106 of its
// (bounded by 1) result, each within 2^-101 in all.
void first_octant(dd u, dd* c, dd* s)
{
    const dd a = dd_mul(u, quarter_pi);
    const dd z = dd_mul(a, a);
    const taylor& k = coefficients();
    dd pc = k.c[0];
    for (int i = 1; i < cos_terms; ++i)
        pc = dd_add(dd_mul(pc, z), k.c[i]);
    dd ps = k.s[0];
    for (int i = 1; i < sin_terms; ++i)
        ps = dd_add(dd_mul(ps, z), k.s[i]);
    *c = pc;
    // At pi / 4 the two are one value: the same bits, so that the circle's
    // symmetries hold to the last bit there too.
    *s = u.hi == 1.0 && u.lo == 0.0 ? pc : dd_mul(ps, a);
}

// cos and sin of (o + u) pi / 4, octant o of the circle, given v: u itself
// where the octant's series runs from its start, 1 - u where it runs from
// its far end (v in [0, 1] either way).
void in_octant(unsigned o, dd v, dd* c, dd* s)
{
    const octant oct = octant_of(o);
    dd cv = {};
    dd sv = {};
    first_octant(v, &cv, &sv);
    if (oct.cos_from_sin)
        std::swap(cv, sv);
    *c = oct.cos_neg ? dd_neg(cv) : cv;
    *s = oct.sin_neg ? dd_neg(sv) : sv;
}

}  // namespace

void turn_cos_sin(std::int64_t k, std::int64_t n, dd* c, dd* s)
{
    // 2 pi k / n = (o + u) pi / 4 with o = floor(8k / n), u = rem / n; 8k
    // stays far below 2^63 for every n this project takes (below 2^40).
    // rem and n below 2^53 are exact as doubles, and so is n - rem, the far
    // end's distance.
    const std::int64_t eight_k = 8 * k;
    const auto o = static_cast<unsigned>(eight_k / n);
    std::int64_t rem = eight_k % n;
    if (octant_of(o).far_end)
        rem = n - rem;
    in_octant(o, dd_div_d({static_cast<double>(rem), 0.0}, static_cast<double>(n)), c, s);
}

turn_table turn_table_of(std::int64_t n)
{
    turn_table t;
    t.n = n;
    t.shift = 0;
    while ((std::int64_t{1} << (2 * t.shift)) < n)
        ++t.shift;
    const std::int64_t step = std::int64_t{1} << t.shift;
    const std::int64_t lows = step < n ? step : n;
    t.low.resize(static_cast<std::size_t>(lows));
    for (std::int64_t b = 0; b < lows; ++b)
        turn_cos_sin(
            b, n, &t.low[static_cast<std::size_t>(b)].re, &t.low[static_cast<std::size_t>(b)].im);
    const std::int64_t highs = (n + step - 1) / step;
    t.high.resize(static_cast<std::size_t>(highs));
    for (std::int64_t a = 0; a < highs; ++a)
        turn_cos_sin(a * step,
                     n,
                     &t.high[static_cast<std::size_t>(a)].re,
                     &t.high[static_cast<std::size_t>(a)].im);
    return t;
}

bool dd_round(dd v, double err, std::int64_t* q)
{
    // v = t + f with t = trunc(hi) and f = (hi - t) + lo in (-1, 1), of
    // magnitude m = |hi - t| + s lo (s the sign of f).  Where |hi - t| is at
    // least 1/4, m - 1/2 is |hi - t| - 1/2, exact (Sterbenz), plus s lo,
    // one rounding: its sign is right and its size within 2^-53 of itself.
    // Below 1/4, f is far from a half.
    const double t = std::trunc(v.hi);
    const double fh = v.hi - t;  // exact
    const bool neg = fh != 0.0 ? fh < 0.0 : v.lo < 0.0;
    const double mh = std::fabs(fh);
    const double ml = neg ? -v.lo : v.lo;
    const double dist = mh < 0.25 ? -0.25 : (mh - 0.5) + ml;
    auto n = static_cast<std::int64_t>(t);
    if (dist >= 0.0)
        n += neg ? -1 : 1;
    *q = n;
    return std::fabs(dist) > err;
}

namespace {

// The coefficients of the logarithm's series, 1 / (2k + 1) for k = 0 ..
// 23, each the quotient of dd_div (within 4 x 2^-106), computed once.
constexpr int log_terms = 24;

struct log_series {
    dd inv[log_terms];
};

log_series make_log_series()
{
    log_series t = {};
    for (int k = 0; k < log_terms; ++k)
        t.inv[k] = dd_div({1.0, 0.0}, {2.0 * k + 1.0, 0.0});
    return t;
}

const log_series& log_coefficients()
{
    static const log_series t = make_log_series();
    return t;
}

}  // namespace

dd dd_log(dd x)
{
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s) with
    // s = (m - 1) / (m + 1), |s| < 0.1716, so s^2 < 0.0295 and the series
    // sum s^(2k+1) / (2k+1) has its terms below 2^-106 of its first from
    // k = 21 on: 24 terms leave a truncation below 2^-115.  Each step adds
    // a few 2^-106 of the partial sum.
    const log_series& c = log_coefficients();
    int e = 0;
    static_cast<void>(std::frexp(x.hi, &e));              // x.hi = f 2^e, f in [1/2, 1)
    dd m = {std::ldexp(x.hi, -e), std::ldexp(x.lo, -e)};  // exact
    if (m.hi < 0.70710678118654752) {
        m = {m.hi * 2.0, m.lo * 2.0};
        --e;
    }
    const dd s = dd_div(dd_sub(m, {1.0, 0.0}), dd_add(m, {1.0, 0.0}));
    const dd s2 = dd_mul(s, s);
    dd sum = {0.0, 0.0};
    for (int k = log_terms - 1; k >= 0; --k)
        sum = dd_add(c.inv[k], dd_mul(sum, s2));
    const dd log_m = dd_mul_d(dd_mul(sum, s), 2.0);
    return dd_add(dd_mul_d(ln2, static_cast<double>(e)), log_m);
}

double log10_of(double x)
{
    const dd v = dd_div(dd_log({x, 0.0}), ln10);
    return v.hi + v.lo;  // hi is v rounded already; lo only carries a tie
}

dd dd_exp(dd x)
{
    // x = k ln2 + r with k the integer nearest x / ln2, |r| <= 0.35 (the
    // product k ln2 within 2^-104 of it, below 2^-94 absolute for |k| <
    // 1010); e^r by its series, term by term until below 2^-110, each of the
    // at most 30 steps within a few 2^-106 of the sum; then the exact 2^k.
    const double k = std::nearbyint(x.hi / ln2.hi);
    const dd r = dd_sub(x, dd_mul_d(ln2, k));
    dd term = {1.0, 0.0};
    dd sum = term;
    for (int n = 1; n < 40; ++n) {
        term = dd_div_d(dd_mul(term, r), static_cast<double>(n));
        sum = dd_add(sum, term);
        if (std::fabs(term.hi) < 0x1p-110)
            break;
    }
    const int e = static_cast<int>(k);
    return {std::ldexp(sum.hi, e), std::ldexp(sum.lo, e)};
}

dd dd_level(double db)
{
    // db ln10 / 20: |db| <= 400, so the product and the quotient (each
    // within 2^-104) leave an error below 2^-97 of |x| <= 46.1, which is
    // the relative error it adds to e^x; 0 dB gives exactly 1.
    return dd_exp(dd_div_d(dd_mul_d(ln10, db), 20.0));
}

dd dd_sqrt(dd x)
{
    if (!(x.hi > 0.0))
        return {0.0, 0.0};
    // One Newton step from the correctly rounded root of hi: s + (x - s^2)
    // / 2s, s^2 exact by two_prod, doubles the 53 bits.
    const double s = std::sqrt(x.hi);
    const dd e = dd_sub(x, two_prod(s, s));
    return fast_two_sum(s, e.hi / (2.0 * s));
}

void dd_turn(dd x, dd* c, dd* s)
{
    // 8x = o + y with o a whole number and y in [0, 1): 8x is exact, and so
    // is hi - o; y then falls a little below 0 only where hi is whole and
    // lo negative, and moves up one octant.
    const dd t = {x.hi * 8.0, x.lo * 8.0};
    double o = std::floor(t.hi);
    dd y = two_sum(t.hi - o, t.lo);
    if (y.hi < 0.0) {
        o -= 1.0;
        y = dd_add(y, {1.0, 0.0});
    }
    const auto oct = static_cast<unsigned>(static_cast<int>(o) & 7);
    in_octant(oct, octant_of(oct).far_end ? dd_sub({1.0, 0.0}, y) : y, c, s);
}
