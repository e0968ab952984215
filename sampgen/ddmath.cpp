#include "ddmath.h"

#include <cmath>

#include "circle.h"

namespace {

constexpr dd ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr dd ln10 = {0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53};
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

}  // namespace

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
    const octant oct = octant_of(static_cast<unsigned>(static_cast<int>(o) & 7));
    const dd u = oct.far_end ? dd_sub({1.0, 0.0}, y) : y;
    // a = u pi/4 in [0, pi/4], within 2^-104; Horner's rule over the 16 and
    // 15 terms, each step within a few 2^-106 of its (bounded by 1) result.
    const dd a = dd_mul(u, quarter_pi);
    const dd z = dd_mul(a, a);
    const taylor& k = coefficients();
    dd pc = k.c[0];
    for (int i = 1; i < cos_terms; ++i)
        pc = dd_add(dd_mul(pc, z), k.c[i]);
    dd ps = k.s[0];
    for (int i = 1; i < sin_terms; ++i)
        ps = dd_add(dd_mul(ps, z), k.s[i]);
    ps = dd_mul(ps, a);
    const dd cv = oct.cos_from_sin ? ps : pc;
    const dd sv = oct.cos_from_sin ? pc : ps;
    *c = oct.cos_neg ? dd_neg(cv) : cv;
    *s = oct.sin_neg ? dd_neg(sv) : sv;
}
