#include "dd.h"

#include <cmath>

#include "circle.h"

namespace {

// pi / 4 to 107 bits.
constexpr dd quarter_pi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};

// cos and sin of a in [0, pi/4] by their Taylor series, summed until the
// terms fall below 2^-110.
void first_octant(dd a, dd* c, dd* s)
{
    const dd z = dd_mul(a, a);
    const dd neg_z = dd_neg(z);
    dd cos_term = {1.0, 0.0};
    dd sin_term = a;
    dd cos_sum = cos_term;
    dd sin_sum = sin_term;
    for (int i = 1; i < 40; ++i) {
        const auto two_i = static_cast<double>(2 * i);
        cos_term = dd_div_d(dd_mul(cos_term, neg_z), (two_i - 1.0) * two_i);
        sin_term = dd_div_d(dd_mul(sin_term, neg_z), two_i * (two_i + 1.0));
        cos_sum = dd_add(cos_sum, cos_term);
        sin_sum = dd_add(sin_sum, sin_term);
        if (std::fabs(cos_term.hi) < 0x1p-110 && std::fabs(sin_term.hi) < 0x1p-110)
            break;
    }
    *c = cos_sum;
    *s = sin_sum;
}

}  // namespace

void turn_cos_sin(std::int64_t k, std::int64_t n, dd* c, dd* s)
{
    // 2 pi k / n = (o + u) pi / 4 with o = floor(8k / n), u = rem / n; 8k
    // stays far below 2^63 for every n this project takes (below 2^40).
    const std::int64_t eight_k = 8 * k;
    const auto o = static_cast<unsigned>(eight_k / n);
    std::int64_t rem = eight_k % n;
    const octant oct = octant_of(o);
    if (oct.far_end)
        rem = n - rem;  // exact: u read from the far end of the octant
    // rem and n below 2^53 are exact as doubles.
    const dd u = dd_div_d({static_cast<double>(rem), 0.0}, static_cast<double>(n));
    dd cu = {};
    dd su = {};
    first_octant(dd_mul(u, quarter_pi), &cu, &su);
    const dd cv = oct.cos_from_sin ? su : cu;
    const dd sv = oct.cos_from_sin ? cu : su;
    *c = oct.cos_neg ? dd_neg(cv) : cv;
    *s = oct.sin_neg ? dd_neg(sv) : sv;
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

dd dd_log(dd x)
{
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s) with
    // s = (m - 1) / (m + 1), |s| < 0.1716, so s^2 < 0.0295 and the series
    // sum s^(2k+1) / (2k+1) has its terms below 2^-106 of its first from
    // k = 21 on: 24 terms leave a truncation below 2^-115.  Each step adds
    // a few 2^-106 of the partial sum.
    constexpr dd ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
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
    for (int k = 23; k >= 0; --k)
        sum = dd_add(dd_div({1.0, 0.0}, {2.0 * k + 1.0, 0.0}), dd_mul(sum, s2));
    const dd log_m = dd_mul_d(dd_mul(sum, s), 2.0);
    return dd_add(dd_mul_d(ln2, static_cast<double>(e)), log_m);
}

double log10_of(double x)
{
    constexpr dd ln10 = {0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53};
    const dd v = dd_div(dd_log({x, 0.0}), ln10);
    return v.hi + v.lo;  // hi is v rounded already; lo only carries a tie
}
