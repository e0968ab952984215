#include "exact.h"

#include <cmath>

#include "circle.h"
#include "twiddle.h"

namespace {

// Error-free sums and products of doubles (Knuth, Dekker): exact with
// round-to-nearest double arithmetic, without fused multiply-adds.
dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

dd fast_two_sum(double a, double b)  // |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

dd two_prod(double a, double b)
{
    const double p = a * b;
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ca = splitter * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = splitter * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

dd add(dd a, dd b)
{
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}

dd mul(dd a, dd b)
{
    dd p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

// a / b for a whole number b (exact as a double).
dd div(dd a, double b)
{
    const double q1 = a.hi / b;
    const dd p = two_prod(q1, b);
    const dd r = add(a, {-p.hi, -p.lo});
    const double q2 = r.hi / b;
    return fast_two_sum(q1, q2);
}

// pi / 4 to 107 bits.
constexpr dd quarter_pi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};

// cos and sin of a in [0, pi/4] by their Taylor series, summed until the
// terms fall below 2^-110.
void first_octant(dd a, dd* c, dd* s)
{
    const dd z = mul(a, a);
    const dd neg_z = {-z.hi, -z.lo};
    dd cos_term = {1.0, 0.0};
    dd sin_term = a;
    dd cos_sum = cos_term;
    dd sin_sum = sin_term;
    for (int i = 1; i < 40; ++i) {
        const auto two_i = static_cast<double>(2 * i);
        cos_term = div(mul(cos_term, neg_z), (two_i - 1.0) * two_i);
        sin_term = div(mul(sin_term, neg_z), two_i * (two_i + 1.0));
        cos_sum = add(cos_sum, cos_term);
        sin_sum = add(sin_sum, sin_term);
        if (std::fabs(cos_term.hi) < 0x1p-110 && std::fabs(sin_term.hi) < 0x1p-110)
            break;
    }
    *c = cos_sum;
    *s = sin_sum;
}

dd neg(dd v) { return {-v.hi, -v.lo}; }

// Whether k / n is, modulo 1, one of the fractions num[i] / den.
bool at(std::int64_t k, std::int64_t n, std::int64_t den, const std::int64_t* num, int count)
{
    const std::int64_t m = (den * k) % (den * n);
    for (int i = 0; i < count; ++i)
        if (m == num[i] * n)
            return true;
    return false;
}

}  // namespace

void turn_cos_sin(std::int32_t k, std::int32_t n, dd* c, dd* s)
{
    // 2 pi k / n = (o + u) pi / 4 with o = floor(8k / n), u = rem / n.
    const std::int64_t eight_k = 8 * static_cast<std::int64_t>(k);
    const auto o = static_cast<unsigned>(eight_k / n);
    std::int64_t rem = eight_k % n;
    const octant oct = octant_of(o);
    if (oct.far_end)
        rem = n - rem;  // exact: u read from the far end of the octant
    const dd u = div({static_cast<double>(rem), 0.0}, static_cast<double>(n));
    dd cu = {};
    dd su = {};
    first_octant(mul(u, quarter_pi), &cu, &su);
    const dd cv = oct.cos_from_sin ? su : cu;
    const dd sv = oct.cos_from_sin ? cu : su;
    *c = oct.cos_neg ? neg(cv) : cv;
    *s = oct.sin_neg ? neg(sv) : sv;
}

int dd_round(dd v)
{
    // hi's fraction is a multiple of its ulp, as 0.5 is, and |lo| is at most
    // half of that ulp: only where the fraction of hi is exactly a half can
    // lo move the result.
    const double n = std::trunc(v.hi);
    const double f = v.hi - n;  // exact, with the sign of hi
    auto q = static_cast<int>(n);
    if (f > 0.5 || (f == 0.5 && v.lo >= 0.0))
        ++q;
    else if (f < -0.5 || (f == -0.5 && v.lo <= 0.0))
        --q;
    return q;
}

void tw_exact_entry(std::int32_t k, std::int32_t npts, std::uint32_t* re, std::uint32_t* im)
{
    dd c = {};
    dd s = {};
    turn_cos_sin(k, npts, &c, &s);
    int qc = dd_round(mul(c, {32767.0, 0.0}));
    int qs = dd_round(mul(s, {-32767.0, 0.0}));
    // The only exact halves: cos = +-1/2 at k / n = 1/6, 5/6 and 1/3, 2/3,
    // sin = +-1/2 at 1/12, 5/12 and 7/12, 11/12; 16383.5 goes away from 0.
    static const std::int64_t sixths[] = {1, 5};
    static const std::int64_t thirds[] = {1, 2};
    static const std::int64_t upper[] = {1, 5};
    static const std::int64_t lower[] = {7, 11};
    if (at(k, npts, 6, sixths, 2))
        qc = 16384;
    else if (at(k, npts, 3, thirds, 2))
        qc = -16384;
    if (at(k, npts, 12, upper, 2))
        qs = -16384;
    else if (at(k, npts, 12, lower, 2))
        qs = 16384;
    *re = tw_word(qc);
    *im = tw_word(qs);
}
