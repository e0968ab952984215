// Double-double arithmetic: a value hi + lo held as two doubles, |lo| at
// most half an ulp of hi, about 106 bits.  Only +, -, x and Dekker's
// splitting, with round-to-nearest double arithmetic and no fused
// multiply-add (the build has -ffp-contract=off), so every result is the
// same on every platform.  The error of each operation is a small multiple
// of 2^-104 of its result (add: within 2 x 2^-106 of the operands' larger
// magnitude; mul: within 6 x 2^-106 of the result; Dekker, Knuth).
//
// And the circle in that arithmetic: cos and sin of 2 pi k / n, by
// integer reduction to the first octant and Taylor series there, and a
// two-level table for many of them.
#ifndef FFTDATA_DD_H
#define FFTDATA_DD_H

#include <cstdint>
#include <vector>

struct dd {
    double hi;
    double lo;
};

// Error-free transformations (Knuth, Dekker).
inline dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline dd fast_two_sum(double a, double b)  // |a| >= |b| or a = 0
{
    const double s = a + b;
    return {s, b - (s - a)};
}

inline dd two_prod(double a, double b)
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

inline dd dd_add(dd a, dd b)
{
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}

inline dd dd_neg(dd a) { return {-a.hi, -a.lo}; }

inline dd dd_sub(dd a, dd b) { return dd_add(a, dd_neg(b)); }

inline dd dd_mul(dd a, dd b)
{
    dd p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

// a x b for a double b.
inline dd dd_mul_d(dd a, double b)
{
    dd p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return fast_two_sum(p.hi, p.lo);
}

// a / b for a double b.
inline dd dd_div_d(dd a, double b)
{
    const double q1 = a.hi / b;
    const dd p = two_prod(q1, b);
    const dd r = dd_add(a, {-p.hi, -p.lo});
    const double q2 = r.hi / b;
    return fast_two_sum(q1, q2);
}

// a / b, within 4 x 2^-106 of the quotient (three steps of long division,
// each remainder computed exactly enough by dd_mul_d and dd_sub).
inline dd dd_div(dd a, dd b)
{
    const double q1 = a.hi / b.hi;
    dd r = dd_sub(a, dd_mul_d(b, q1));
    const double q2 = r.hi / b.hi;
    r = dd_sub(r, dd_mul_d(b, q2));
    const double q3 = r.hi / b.hi;
    return dd_add(fast_two_sum(q1, q2), {q3, 0.0});
}

// The natural logarithm of x > 0 (finite), within 2^-100 of the value
// plus 2^-104 of it: the same bits on every platform.
dd dd_log(dd x);

// log10 of a double x > 0, correctly rounded to double except where the
// value lies within 2^-98 of it from a midpoint of two doubles (no libm).
double log10_of(double x);

// e^x for |x| below 700, within 2^-98 of it (relative).
dd dd_exp(dd x);

// 10^(db / 20) for db from -400 to 40 (a level in decibels as a factor of
// amplitude), within 2^-97 of it (relative).
dd dd_level(double db);

// The square root of x >= 0, within 2^-103 of it (relative).
dd dd_sqrt(dd x);

// cos and sin of 2 pi x for x in [0, 1] (a fraction of a turn), each
// within 2^-101 plus the effect of x's own error.
void dd_turn(dd x, dd* c, dd* s);

// A complex number in double-double.
struct cdd {
    dd re;
    dd im;
};

inline cdd cdd_mul(cdd a, cdd b)
{
    return {dd_sub(dd_mul(a.re, b.re), dd_mul(a.im, b.im)),
            dd_add(dd_mul(a.re, b.im), dd_mul(a.im, b.re))};
}

// cos and sin of 2 pi k / n (n > 0, 0 <= k < n), each within 2^-100.
void turn_cos_sin(std::int64_t k, std::int64_t n, dd* c, dd* s);

// Twice cos(2 pi t / 12) where it is rational (t = 0, 2, 3, 4, 6, 8, 9,
// 10: Niven, the only rational cosines at rational angles), else 3 (t = 1,
// 5, 7, 11: +-sqrt(3)/2, which the caller computes as at any other angle).
inline int twice_cos_twelfths(std::int64_t t)
{
    static constexpr int twice[12] = {2, 3, 1, 0, -1, 3, -2, 3, -1, 0, 1, 3};
    return twice[((t % 12) + 12) % 12];
}

// The circle of n steps, e^(2 pi i k / n) for every k, from two tables of
// about sqrt(n) entries each: e^(2 pi i (a 2^shift + b) / n) =
// high[a] x low[b], one complex product, each part within 2^-98.
struct turn_table {
    std::int64_t n;
    int shift;
    std::vector<cdd> low;   // e^(2 pi i b / n), b < 2^shift
    std::vector<cdd> high;  // e^(2 pi i a 2^shift / n)
};

turn_table turn_table_of(std::int64_t n);

// e^(2 pi i k / n) for 0 <= k < n.
inline cdd turn_at(const turn_table& t, std::int64_t k)
{
    const auto mask = (std::int64_t{1} << t.shift) - 1;
    const cdd& l = t.low[static_cast<std::size_t>(k & mask)];
    const cdd& h = t.high[static_cast<std::size_t>(k >> t.shift)];
    return k <= mask ? l : cdd_mul(h, l);
}

// v rounded to the nearest integer, halves away from zero, and whether
// that is decided: false when v lies within err of a half, where the
// rounding may go either way (err, a bound on v's error, is below 1/4).
bool dd_round(dd v, double err, std::int64_t* q);

#endif
